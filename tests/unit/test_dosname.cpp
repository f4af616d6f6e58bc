// SPDX-License-Identifier: MIT
// Mapping of DOS names onto a small fake host tree.
#include <gtest/gtest.h>

#include <string>

#include "hosttree.h"
#include "dosname.h"

using dos::host_dir;
using R = dos::map_result;

namespace {

// The host of most cases: C: is its whole tree.
const dos::drive_map whole = dos::whole_tree_as_c();

TEST(DosMap, MapsDrivesSeparatorsAndLetterCase)
{
    HostTree t;
    t.entries = {"/srv",          "/srv/bbs",        "/srv/bbs/duzove.bbs", "/srv/Mixed",
                 "/srv/Mixed/ab", "/srv/dup",        "/srv/dup/Mail",       "/srv/dup/mAIL",
                 "/srv/UP",       "/srv/UP/FILE",    "bin",                 "bin/rarudu.exe",
                 "../net"};
    host_dir d = t.dir();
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
        // DOS drops a component's trailing blanks and dots.
        {"\\SRV\\BBS\\DUZOVE.BBS ", "/srv/bbs/duzove.bbs"},
        {"\\SRV.\\BBS. .\\DUZOVE.BBS. ", "/srv/bbs/duzove.bbs"},
        {"\\SRV\\...\\ \\BBS", "/srv/bbs"},
        {"\\SRV\\BBS\\.. \\UP", "/srv/UP"},
    };
    for (const auto &[name, host] : cases) {
        char buf[256];
        EXPECT_EQ(dos::map_name(name, 0, whole, buf, sizeof buf, d), R::found) << name;
        EXPECT_STREQ(buf, host) << name;
    }
}

TEST(DosMap, MissingDriveComponentOrRoom)
{
    HostTree t;
    t.entries = {"/srv", "/srv/bbs"};
    host_dir d = t.dir();
    char buf[256];
    EXPECT_EQ(dos::map_name("D:\\SRV", 0, whole, buf, sizeof buf, d), R::absent);
    EXPECT_EQ(dos::map_name("A:", 0, whole, buf, sizeof buf, d), R::absent);
    EXPECT_EQ(dos::map_name("\\SRV\\NONE", 0, whole, buf, sizeof buf, d), R::absent);
    EXPECT_EQ(dos::map_name("\\NONE\\BBS", 0, whole, buf, sizeof buf, d), R::absent);
    char small[8];
    EXPECT_EQ(dos::map_name("\\SRV\\BBS", 0, whole, small, sizeof small, d), R::absent);
    EXPECT_EQ(dos::map_name("\\SRV", 0, whole, small, sizeof small, d), R::found);
}

TEST(DosMap, ListsDirectoryOnlyWhenNeitherSpellingExists)
{
    HostTree t;
    t.entries = {"/usr", "/usr/bin", "/usr/bin/RaRuDu.exe"};
    host_dir d = t.dir();
    char buf[256];
    ASSERT_EQ(dos::map_name("C:\\USR\\BIN\\RARUDU.EXE", 0, whole, buf, sizeof buf, d), R::found);
    EXPECT_STREQ(buf, "/usr/bin/RaRuDu.exe");
    EXPECT_EQ(t.lists, 1);
}

// The leading part that came from the host is looked for in its own spelling, and in
// another case only when that spelling does not exist; the DOS rest keeps its rule.
TEST(DosMap, HostSpelledPartsBeforeTheirTwins)
{
    HostTree t;
    t.entries = {"/x",         "/x/w",       "/x/W",           "/x/w/DUZOVE.BBS", "/x/W/DUZOVE.BBS",
                 "/srv",       "/srv/bbs",   "/srv/BBS",       "/srv/bbs/duzove.bbs",
                 "/opt",       "/opt/tools", "/opt/TOOLS",     "/opt/TOOLS/rarudu.exe",
                 "/only",      "/only/low",  "/only/low/file", "rel", "REL",
                 "/bs",        "/bs/a\\b",   "/bs/a\\b/rarudu.exe", "/bs/a", "/bs/a/b",
                 "/bs/a/b/rarudu.exe", "/dot.", "/dot./x ", "/dot./x /duzove.bbs"};
    host_dir d = t.dir();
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
        {"/opt/tools\\RARUDU.EXE", 10, nullptr},     // only the twin holds one
        {"/opt/tools\\RARUDU.EXE", 0, "/opt/TOOLS/rarudu.exe"},
        {"C:\\x/w\\DUZOVE.BBS", 6, "/x/w/DUZOVE.BBS"},  // a drive's current directory
        {"/ONLY/LOW\\file", 9, "/only/low/file"},      // no exact spelling: any case
        {"rel", 3, "rel"},
        {"rel", 0, "REL"},
        // In the host's spelling a backslash is part of a name, and blanks and dots are
        // the name's own; the DOS text after it drops them.
        {"/bs/a\\b\\RARUDU.EXE", 7, "/bs/a\\b/rarudu.exe"},
        {"/bs/a\\b\\RARUDU.EXE", 0, "/bs/a/b/rarudu.exe"},
        {"C:\\bs/a\\b\\RARUDU.EXE", 9, "/bs/a\\b/rarudu.exe"},  // a drive's current directory
        {"/dot./x \\DUZOVE.BBS ", 8, "/dot./x /duzove.bbs"},
        {"/dot./x \\DUZOVE.BBS ", 0, nullptr},
    };
    for (const auto &c : cases) {
        char buf[256];
        R r = dos::map_name(c.dos, c.hostlen, whole, buf, sizeof buf, d);
        EXPECT_EQ(r, c.host ? R::found : R::absent) << c.dos << " " << c.hostlen;
        if (c.host) {
            EXPECT_STREQ(buf, c.host) << c.dos << " " << c.hostlen;
        }
    }
}

// A directory that cannot be searched is no answer: the mapping says so and names the path
// whose question failed, whichever step met it.
TEST(DosMap, UnsearchableDirectoryIsNotAbsence)
{
    HostTree t;
    t.entries = {"/ok", "/shut"};
    t.closed = {"/shut"};
    host_dir d = t.dir();
    char buf[256];
    EXPECT_EQ(dos::map_name("\\SHUT\\RARUDU.EXE", 0, whole, buf, sizeof buf, d), R::unanswered);
    EXPECT_STREQ(buf, "/shut/RARUDU.EXE");
    t.entries.insert("/ok/Mixed");
    t.unreadable = {"/ok"};  // found only by reading /ok, which fails
    EXPECT_EQ(dos::map_name("\\OK\\MIXED", 0, whole, buf, sizeof buf, d), R::unanswered);
    EXPECT_STREQ(buf, "/ok");
    t.unreadable.clear();
    EXPECT_EQ(dos::map_name("\\OK\\MIXED", 0, whole, buf, sizeof buf, d), R::found);
    EXPECT_EQ(dos::map_name("\\OK\\NONE", 0, whole, buf, sizeof buf, d), R::absent);
}

// Each drive stands for the host directory of the drive map. Names without a drive are on
// the current drive; relative names are below the working directory when it is the current
// drive's current directory, else below the drive's root. Host paths never go through the
// map.
TEST(DosMap, DrivesOfTheDriveMap)
{
    HostTree t;
    t.entries = {"/srv",          "/srv/dos",      "/srv/dos/bbs", "/srv/dos/bbs/duzove.bbs",
                 "/srv/cd",       "/srv/cd/Tools", "/srv/cd/bin",  "/srv/dos/bin",
                 "bin",           "/usr",          "/usr/bin",     "/usr/bin/rarudu.exe",
                 "board",         "board/DUZOVE.BBS", "/srv/secret",  "/srv/dos/secret",
                 "..",            "../secret",     "../../secret", "secret",
                 "/srv/dos/../secret"};  // the fake host does not resolve ".."
    host_dir d = t.dir();
    dos::drive_map onc{};  // C: current, the working directory its root
    onc.root[2] = "/srv/dos";
    onc.root[3] = "/srv/cd";
    dos::drive_map ond = onc;  // D: current, the working directory its root
    ond.current = 3;
    dos::drive_map off = onc;  // the working directory on no drive; names without one on C:
    off.working = false;
    dos::drive_map inbbs = onc;  // the working directory C:\BBS
    inbbs.depth = 1;
    struct Case {
        const dos::drive_map *m;
        const char *dos;
        size_t hostlen;
        const char *host;  // nullptr: not found
    };
    const Case cases[] = {
        {&onc, "C:\\BBS\\DUZOVE.BBS", 0, "/srv/dos/bbs/duzove.bbs"},
        {&onc, "\\BBS", 0, "/srv/dos/bbs"},
        {&onc, "d:\\TOOLS", 0, "/srv/cd/Tools"},
        {&onc, "D:\\", 0, "/srv/cd"},
        {&onc, "BIN", 0, "bin"},
        {&onc, "C:BIN", 0, "bin"},
        {&onc, "D:BIN", 0, "/srv/cd/bin"},  // D:'s current directory is its root
        {&onc, "E:\\", 0, nullptr},         // not in the map
        {&onc, "\\SRV", 0, nullptr},        // the host tree outside C:'s directory is out of reach
        {&ond, "\\TOOLS", 0, "/srv/cd/Tools"},
        {&ond, "D:BIN", 0, "bin"},
        {&ond, "C:BIN", 0, "/srv/dos/bin"},
        {&off, "BIN", 0, "/srv/dos/bin"},  // on C:, from its root: never the working directory
        {&off, "C:BIN", 0, "/srv/dos/bin"},
        {&off, "C:", 0, "/srv/dos"},
        {&off, "\\BBS", 0, "/srv/dos/bbs"},
        // Host paths: from the host's root or the working directory, whatever the map.
        {&onc, "/usr/bin\\RARUDU.EXE", 8, "/usr/bin/rarudu.exe"},
        {&onc, "/usr/bin\\RARUDU.EXE", 0, nullptr},  // DOS text: on C:
        {&off, "/usr/bin\\RARUDU.EXE", 8, "/usr/bin/rarudu.exe"},
        {&ond, "board\\DUZOVE.BBS", 5, "board/DUZOVE.BBS"},
        // ".." of DOS text never leaves a drive's root: at the root it stays there.
        {&onc, "C:\\..\\SECRET", 0, "/srv/dos/secret"},
        {&onc, "C:\\BBS\\..\\..\\SECRET", 0, "/srv/dos/secret"},
        {&onc, "\\..\\SECRET", 0, "/srv/dos/secret"},
        {&onc, "C:\\BBS\\..", 0, "/srv/dos"},
        {&onc, "C:\\..\\..", 0, "/srv/dos"},
        {&onc, "..\\SECRET", 0, "secret"},  // the working directory is C:'s root
        {&onc, "D:..\\TOOLS", 0, "/srv/cd/Tools"},
        {&inbbs, "..\\SECRET", 0, "../secret"},
        {&inbbs, "..\\..\\SECRET", 0, "../secret"},
        {&inbbs, "C:..\\..\\..\\SECRET", 0, "../secret"},
        {&inbbs, "BIN\\..\\..\\..\\SECRET", 0, "../secret"},
        {&off, "..\\..\\SECRET", 0, "/srv/dos/secret"},  // on C: too, and kept there
        // ... nor one after host-spelled bytes on a drive (the current directory C:\BBS).
        {&onc, "C:\\bbs\\..\\..\\SECRET", 6, "/srv/dos/secret"},
        // The host's own ".." is the host's: /srv/dos/.. is /srv.
        {&onc, "C:\\../secret", 11, "/srv/dos/../secret"},
        {&onc, "/srv/dos/..\\SECRET", 11, "/srv/dos/../secret"},
    };
    for (const auto &c : cases) {
        char buf[256];
        R r = dos::map_name(c.dos, c.hostlen, *c.m, buf, sizeof buf, d);
        EXPECT_EQ(r, c.host ? R::found : R::absent) << c.dos << " " << c.hostlen;
        if (c.host) {
            EXPECT_STREQ(buf, c.host) << c.dos << " " << c.hostlen;
        }
    }
}


// The drive that holds a host path: the longest directory; of two with the same directory,
// the drive named first, whatever its letter.
TEST(DosPath, HoldingDriveIsTheLongestThenTheFirstNamed)
{
    dos::drive_map m{};
    m.root[3] = "/srv/dos";  // D=/srv/dos;C=/srv/dos;E=/srv/dos/cd
    m.rank[3] = 0;
    m.root[2] = "/srv/dos";
    m.rank[2] = 1;
    m.root[4] = "/srv/dos/cd";
    m.rank[4] = 2;
    EXPECT_EQ(dos::holding_drive(m, "/srv/dos"), 3);
    EXPECT_EQ(dos::holding_drive(m, "/srv/dos/bbs"), 3);
    EXPECT_EQ(dos::holding_drive(m, "/srv/dos/cd/x"), 4);
    EXPECT_EQ(dos::holding_drive(m, "/srv/dosx"), -1);
    m.rank[2] = 0;  // C= named first
    m.rank[3] = 1;
    EXPECT_EQ(dos::holding_drive(m, "/srv/dos/bbs"), 2);
    EXPECT_EQ(dos::holding_drive(whole, "/home/w"), 2);
}

// DOS names of host paths, and back: every name dos_path makes maps to the path it came
// from; a path on no drive, a component DOS cannot name or one with a case twin has none.
TEST(DosPath, NamesHostPathsAndRoundTrips)
{
    HostTree t;
    t.entries = {"/srv",         "/srv/dos",         "/srv/dos/bbs",     "/srv/dos/bbs/Mail",
                 "/srv/dos/bbs/RARUDU.EXE", "/srv/dos/long-name", "/srv/dos/twin",
                 "/srv/dos/twin/A.TXT",     "/srv/dos/twin/a.txt", "/srv/cd", "/srv/cd/up"};
    host_dir d = t.dir();
    dos::drive_map m{};
    m.root[2] = "/srv/dos";
    m.root[3] = "/srv/cd";
    m.rank[3] = 1;
    struct Case {
        const char *host;
        const char *dos;  // nullptr: none, with why holding the text
        const char *why;
    };
    const Case cases[] = {
        {"/srv/dos", "C:\\", ""},
        {"/srv/dos/bbs/Mail", "C:\\BBS\\MAIL", ""},
        {"/srv/dos/bbs/RARUDU.EXE", "C:\\BBS\\RARUDU.EXE", ""},
        {"/srv/cd/up", "D:\\UP", ""},
        {"/srv/dosx", nullptr, "lies on no drive"},
        {"/srv/dos/long-name", nullptr, "'long-name' is no DOS name"},
        {"/srv/dos/twin/a.txt", nullptr, "differs only in letter case"},
    };
    for (const Case &c : cases) {
        char out[128], why[512] = "", host[256];
        bool ok = dos::dos_path(m, c.host, out, sizeof out, why, sizeof why, d);
        if (!c.dos) {
            EXPECT_FALSE(ok) << c.host;
            EXPECT_NE(std::string(why).find(c.why), std::string::npos) << c.host << ": " << why;
            continue;
        }
        ASSERT_TRUE(ok) << c.host << ": " << why;
        EXPECT_STREQ(out, c.dos) << c.host;
        ASSERT_EQ(dos::map_name(out, 0, m, host, sizeof host, d), R::found) << out;
        EXPECT_STREQ(host, c.host) << out;
    }
}

}  // namespace
