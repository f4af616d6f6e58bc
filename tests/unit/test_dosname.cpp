// Mapping of DOS names onto a small fake host tree.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dosname.h"

namespace {

// Host entries, by full path; directories are the prefixes of the paths given.
struct Tree {
    std::set<std::string> entries;
    int lists = 0;
};

int Exists(const char *host, void *ctx)
{
    Tree *t = (Tree *)ctx;
    std::string h = host;
    if (h == "/" || h == ".") return -1;
    return t->entries.count(h) ? -1 : 0;
}

int List(const char *host, void (*fn)(const char *, void *), void *arg, void *ctx)
{
    Tree *t = (Tree *)ctx;
    t->lists++;
    std::string dir = host;
    std::string prefix = dir == "/" ? "/" : dir == "." ? "" : dir + "/";
    for (const auto &e : t->entries) {
        if (e.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = e.substr(prefix.size());
        if (rest.empty() || rest.find('/') != std::string::npos) continue;
        fn(rest.c_str(), arg);
    }
    return -1;
}

TEST(DosMap, MapsDrivesSeparatorsAndLetterCase)
{
    Tree t;
    t.entries = {"/srv",          "/srv/bbs",        "/srv/bbs/duzove.bbs", "/srv/Mixed",
                 "/srv/Mixed/ab", "/srv/dup",        "/srv/dup/Mail",       "/srv/dup/mAIL",
                 "/srv/UP",       "/srv/UP/FILE",    "bin",                 "bin/rarudu.exe",
                 "../net"};
    DOSDIR d{Exists, List, &t};
    const std::pair<const char *, const char *> cases[] = {
        {"\\", "/"},
        {"C:\\", "/"},
        {"c:/SRV/BBS\\DUZOVE.BBS", "/srv/bbs/duzove.bbs"},
        {"/SRV/BBS\\DUZOVE.BBS", "/srv/bbs/duzove.bbs"},
        {"\\SRV\\\\BBS\\", "/srv/bbs"},
        {"\\SRV\\MIXED\\AB", "/srv/Mixed/ab"},
        {"\\SRV\\DUP\\MAIL", "/srv/dup/Mail"},   // first in byte order
        {"\\SRV\\UP\\FILE", "/srv/UP/FILE"},     // as written wins
        {"BIN\\RARUDU.EXE", "bin/rarudu.exe"},
        {"C:BIN\\RARUDU.EXE", "bin/rarudu.exe"},
        {"C:", "."},
        {"", "."},
        {"..\\NET", "../net"},
    };
    for (const auto &[dos, host] : cases) {
        char buf[256];
        EXPECT_EQ(DOSMAP(dos, buf, sizeof buf, &d), -1) << dos;
        EXPECT_STREQ(buf, host) << dos;
    }
}

TEST(DosMap, MissingDriveComponentOrRoom)
{
    Tree t;
    t.entries = {"/srv", "/srv/bbs"};
    DOSDIR d{Exists, List, &t};
    char buf[256];
    EXPECT_EQ(DOSMAP("D:\\SRV", buf, sizeof buf, &d), 0);
    EXPECT_EQ(DOSMAP("A:", buf, sizeof buf, &d), 0);
    EXPECT_EQ(DOSMAP("\\SRV\\NONE", buf, sizeof buf, &d), 0);
    EXPECT_EQ(DOSMAP("\\NONE\\BBS", buf, sizeof buf, &d), 0);
    char small[8];
    EXPECT_EQ(DOSMAP("\\SRV\\BBS", small, sizeof small, &d), 0);
    EXPECT_EQ(DOSMAP("\\SRV", small, sizeof small, &d), -1);
}

TEST(DosMap, ListsDirectoryOnlyWhenNeitherSpellingExists)
{
    Tree t;
    t.entries = {"/usr", "/usr/bin", "/usr/bin/RaRuDu.exe"};
    DOSDIR d{Exists, List, &t};
    char buf[256];
    ASSERT_EQ(DOSMAP("C:\\USR\\BIN\\RARUDU.EXE", buf, sizeof buf, &d), -1);
    EXPECT_STREQ(buf, "/usr/bin/RaRuDu.exe");
    EXPECT_EQ(t.lists, 1);
}

}  // namespace
