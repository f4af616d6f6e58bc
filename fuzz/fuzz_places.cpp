// SPDX-License-Identifier: MIT
// Fuzzes the search's place builder over random PATH values and current directories,
// and maps every full name it builds through the DOS-name mapping.
#include <cstdint>
#include <cstring>
#include <set>

#include "dosname.h"
#include "fuzz.h"
#include "sweep.h"

// Cuts a current directory and a PATH value from the input and runs search_places over them, with
// CurDir and Try as its callbacks. Try checks each full name it is given and maps it through
// dos::map_name, which asks Exists and List about a small fixed tree in memory. The callbacks read
// cwd and host_size, so both must be set before the search starts.
static std::string cwd;

static bool CurDir(int drive, char *buf, size_t size)
{
    // The zero byte must fit too: a 64-byte buffer takes at most 63 characters.
    if (drive < os::no_drive || drive > 25 || cwd.size() >= size) return false;
    memcpy(buf, cwd.c_str(), cwd.size() + 1);
    return true;
}

static const std::set<std::string> tree = {"/usr", "/usr/bin", "/usr/bin/rarudu.exe", "bin",
                                           "bin/RARUDU.EXE", "/Mixed", "/Mixed/x"};

static dos::answer Exists(const char *host, void *)
{
    return tree.count(host) || !strcmp(host, "/") || !strcmp(host, ".") ? dos::answer::yes
                                                                        : dos::answer::no;
}

static dos::answer List(const char *host, void (*fn)(const char *, void *), void *arg, void *)
{
    std::string prefix = !strcmp(host, "/") ? "/" : !strcmp(host, ".") ? "" : std::string(host) + "/";
    // Passes on direct children only: for "/usr" the prefix "/usr/" gives "bin", while
    // "/usr/bin/rarudu.exe" has a further slash and is left out.
    for (const auto &e : tree)
        if (e.compare(0, prefix.size(), prefix) == 0 && e.find('/', prefix.size()) == std::string::npos)
            fn(e.c_str() + prefix.size(), arg);
    return dos::answer::yes;
}

static size_t host_size;

static bool Try(const os::dos_name &name, void *)
{
    const char *full = name.text;
    size_t hostlen = name.hostlen;
    size_t len = strnlen(full, os::path_size);
    CHECK(len < os::path_size && len > 0 && hostlen <= len);
    // Only the part from hostlen on must be free of lower-case letters; what comes before may keep
    // its case.
    for (size_t i = hostlen; i < len; i++) CHECK(!(full[i] >= 'a' && full[i] <= 'z'));
    dos::host_dir dir = {Exists, List, nullptr};
    std::vector<char> host(host_size);
    static const dos::drive_map drives = dos::whole_tree_as_c();
    dos::map_result r = dos::map_name(full, hostlen, drives, host.data(), host_size, dir);
    // Exists and List here answer only yes or no, so the mapping has no cause to end unanswered.
    CHECK(r != dos::map_result::unanswered);
    if (r == dos::map_result::found) CHECK(strnlen(host.data(), host_size) < host_size);
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)
{
    if (n < 2) return 0;
    host_size = 2 + d[0] % 40;
    int drive = d[1] % 27 - 1;  // os::no_drive too
    // Without a zero byte there is one part and PATH is null; a second zero byte ends the split,
    // and the rest is dropped.
    std::vector<std::string> parts = Split(d + 2, n - 2, 2);
    cwd = parts[0];
    const char *path = parts.size() > 1 ? parts[1].c_str() : nullptr;
    static char full[os::path_size];
    // Try refuses every name, so the search must end with a null text.
    CHECK(!search_places(path, "rarudu.exe", drive, CurDir, Try, nullptr, full, sizeof full).text);
    return 0;
}
