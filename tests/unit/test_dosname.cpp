// Mapping of DOS names onto a small fake host tree.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dosname.h"

namespace {

// Host entries, by full path; directories are the prefixes of the paths given.
// Entries below a directory in `closed` cannot be looked up, nor the directory read; a
// directory in `unreadable` cannot be read.
struct Tree {
    std::set<std::string> entries;
    std::set<std::string> closed;
    std::set<std::string> unreadable;
    int lists = 0;
};

bool Closed(const Tree *t, const std::string &dir)
{
    return t->closed.count(dir) > 0;
}

int Exists(const char *host, void *ctx)
{
    Tree *t = (Tree *)ctx;
    std::string h = host;
    if (h == "/" || h == ".") return -1;
    size_t slash = h.rfind('/');
    if (Closed(t, slash == std::string::npos ? "." : slash == 0 ? "/" : h.substr(0, slash)))
        return 1;
    return t->entries.count(h) ? -1 : 0;
}

int List(const char *host, void (*fn)(const char *, void *), void *arg, void *ctx)
{
    Tree *t = (Tree *)ctx;
    t->lists++;
    std::string dir = host;
    if (Closed(t, dir) || t->unreadable.count(dir)) return 1;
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
        EXPECT_EQ(DOSMAP(dos, 0, buf, sizeof buf, &d), -1) << dos;
        EXPECT_STREQ(buf, host) << dos;
    }
}

TEST(DosMap, MissingDriveComponentOrRoom)
{
    Tree t;
    t.entries = {"/srv", "/srv/bbs"};
    DOSDIR d{Exists, List, &t};
    char buf[256];
    EXPECT_EQ(DOSMAP("D:\\SRV", 0, buf, sizeof buf, &d), 0);
    EXPECT_EQ(DOSMAP("A:", 0, buf, sizeof buf, &d), 0);
    EXPECT_EQ(DOSMAP("\\SRV\\NONE", 0, buf, sizeof buf, &d), 0);
    EXPECT_EQ(DOSMAP("\\NONE\\BBS", 0, buf, sizeof buf, &d), 0);
    char small[8];
    EXPECT_EQ(DOSMAP("\\SRV\\BBS", 0, small, sizeof small, &d), 0);
    EXPECT_EQ(DOSMAP("\\SRV", 0, small, sizeof small, &d), -1);
}

TEST(DosMap, ListsDirectoryOnlyWhenNeitherSpellingExists)
{
    Tree t;
    t.entries = {"/usr", "/usr/bin", "/usr/bin/RaRuDu.exe"};
    DOSDIR d{Exists, List, &t};
    char buf[256];
    ASSERT_EQ(DOSMAP("C:\\USR\\BIN\\RARUDU.EXE", 0, buf, sizeof buf, &d), -1);
    EXPECT_STREQ(buf, "/usr/bin/RaRuDu.exe");
    EXPECT_EQ(t.lists, 1);
}

// The leading part that came from the host is looked for in its own spelling, and in
// another case only when that spelling does not exist; the DOS rest keeps its rule.
TEST(DosMap, HostSpelledPartsBeforeTheirTwins)
{
    Tree t;
    t.entries = {"/x",         "/x/w",       "/x/W",           "/x/w/DUZOVE.BBS", "/x/W/DUZOVE.BBS",
                 "/srv",       "/srv/bbs",   "/srv/BBS",       "/srv/bbs/duzove.bbs",
                 "/opt",       "/opt/tools", "/opt/TOOLS",     "/opt/TOOLS/rarudu.exe",
                 "/only",      "/only/low",  "/only/low/file", "rel", "REL"};
    DOSDIR d{Exists, List, &t};
    struct Case {
        const char *dos;
        size_t hostlen;
        const char *host;  // nullptr: not found
    };
    const Case cases[] = {
        {"/x/w\\DUZOVE.BBS", 4, "/x/w/DUZOVE.BBS"},
        {"/x/w\\DUZOVE.BBS", 0, "/x/W/DUZOVE.BBS"},  // all DOS text: upper case first
        {"/srv/bbs\\DUZOVE.BBS", 8, "/srv/bbs/duzove.bbs"},
        {"/srv/bbs\\DUZOVE.BBS", 0, nullptr},        // /srv/BBS holds no list
        {"C:/opt/tools\\RARUDU.EXE", 12, nullptr},   // only the twin holds one
        {"C:/opt/tools\\RARUDU.EXE", 0, "/opt/TOOLS/rarudu.exe"},
        {"/ONLY/LOW\\file", 9, "/only/low/file"},      // no exact spelling: any case
        {"rel", 3, "rel"},
        {"rel", 0, "REL"},
    };
    for (const auto &c : cases) {
        char buf[256];
        int r = DOSMAP(c.dos, c.hostlen, buf, sizeof buf, &d);
        EXPECT_EQ(r, c.host ? -1 : 0) << c.dos << " " << c.hostlen;
        if (c.host) {
            EXPECT_STREQ(buf, c.host) << c.dos << " " << c.hostlen;
        }
    }
}

// A directory that cannot be searched is no answer: the mapping says so and names the path
// whose question failed, whichever step met it.
TEST(DosMap, UnsearchableDirectoryIsNotAbsence)
{
    Tree t;
    t.entries = {"/ok", "/shut"};
    t.closed = {"/shut"};
    DOSDIR d{Exists, List, &t};
    char buf[256];
    EXPECT_EQ(DOSMAP("\\SHUT\\RARUDU.EXE", 0, buf, sizeof buf, &d), 1);
    EXPECT_STREQ(buf, "/shut/RARUDU.EXE");
    t.entries.insert("/ok/Mixed");
    t.unreadable = {"/ok"};  // found only by reading /ok, which fails
    EXPECT_EQ(DOSMAP("\\OK\\MIXED", 0, buf, sizeof buf, &d), 1);
    EXPECT_STREQ(buf, "/ok");
    t.unreadable.clear();
    EXPECT_EQ(DOSMAP("\\OK\\MIXED", 0, buf, sizeof buf, &d), -1);
    EXPECT_EQ(DOSMAP("\\OK\\NONE", 0, buf, sizeof buf, &d), 0);
}

}  // namespace
