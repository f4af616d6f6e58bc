// SPDX-License-Identifier: MIT
// A fake host tree for the DOS-name mapping and its kept answers: the host paths it holds,
// the directories that cannot be looked in, and a count of the questions asked of it.
#pragma once

#include <set>
#include <string>

#include "dosname.h"

// Host entries, by full path ("/srv/bbs/duzove.bbs"; "bin/rarudu.exe" below the working
// directory, "."); directories are the prefixes of the paths given, and "/" and "." always
// exist. Entries below a directory in closed cannot be looked up, nor the directory read; a
// directory in unreadable cannot be read.
//   entries {"/srv/bbs"}: Exists("/srv/bbs") -> yes   Exists("/srv/x") -> no
//                         List("/srv") -> "bbs"
//   closed {"/shut"}:     Exists("/shut/x") -> unknown   List("/shut") -> unknown
struct HostTree {
    std::set<std::string> entries;
    std::set<std::string> closed;
    std::set<std::string> unreadable;
    int looks = 0;  // names looked up
    int lists = 0;  // directories read
    int asked() const { return looks + lists; }

    // The mapping's view of this tree.
    dos::host_dir dir() { return {Exists, List, this}; }

    static dos::answer Exists(const char *host, void *ctx)
    {
        HostTree *t = (HostTree *)ctx;
        t->looks++;
        std::string h = host;
        if (h == "/" || h == ".") return dos::answer::yes;
        size_t slash = h.rfind('/');
        if (t->closed.count(slash == std::string::npos ? "."
                            : slash == 0              ? "/"
                                                      : h.substr(0, slash)))
            return dos::answer::unknown;
        return t->entries.count(h) ? dos::answer::yes : dos::answer::no;
    }

    static dos::answer List(const char *host, void (*fn)(const char *, void *), void *arg,
                            void *ctx)
    {
        HostTree *t = (HostTree *)ctx;
        t->lists++;
        std::string dir = host;
        if (t->closed.count(dir) || t->unreadable.count(dir)) return dos::answer::unknown;
        std::string prefix = dir == "/" ? "/" : dir == "." ? "" : dir + "/";
        for (const auto &e : t->entries) {
            if (e.compare(0, prefix.size(), prefix) != 0) continue;
            std::string rest = e.substr(prefix.size());
            if (rest.empty() || rest.find('/') != std::string::npos) continue;
            fn(rest.c_str(), arg);
        }
        return dos::answer::yes;
    }
};
