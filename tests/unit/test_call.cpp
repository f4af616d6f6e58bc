// SPDX-License-Identifier: MIT
// The area processor call: command tail, environment block, the places searched, and
// the call itself over the fake backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "fakeos.h"
#include "sweep.h"

namespace {

std::string Text(const unsigned char *tail) { return std::string((const char *)tail + 1, tail[0]); }

TEST(CommandTail, BlankBeforeEachValueUntilFirstEmptyOrFull)
{
    struct Case {
        std::vector<const char *> vals;
        std::string text;
    };
    const std::string dir77 = "C:\\" + std::string(74, 'X') + "\\";
    const Case cases[] = {
        {{"/D", "C:\\MAIL\\GENERAL\\", "50", "/D30 /RX"}, " /D C:\\MAIL\\GENERAL\\ 50 /D30 /RX"},
        {{"/R", "C:\\MAIL\\GENERAL\\", "10", ""}, " /R C:\\MAIL\\GENERAL\\ 10"},
        {{"", "C:\\MAIL\\GENERAL\\", "10", "/D30"}, ""},
        {{"/D", "", "10", "/D30"}, " /D"},
        {{"/B", dir77.c_str(), "-32768", "/D-32768 /RX"},
         " /B " + dir77 + " -32768 /D-32768 /RX"},
    };
    for (const auto &c : cases) {
        unsigned char tail[os::tail_size];
        memset(tail, 0xEE, sizeof tail);
        size_t n = make_tail(tail, c.vals.data(), (int)c.vals.size());
        EXPECT_EQ(n, c.text.size());
        EXPECT_EQ(tail[0], c.text.size());
        EXPECT_EQ(Text(tail), c.text);
        EXPECT_EQ(tail[1 + n], '\r');
    }
    unsigned char tail[os::tail_size];
    const char *v[] = {"/D", "C:\\MAIL\\GENERAL\\", "50", "/D30 /RX"};
    EXPECT_EQ(make_tail(tail, v, 4), 32u);
    const char *r[] = {"/R", "C:\\MAIL\\GENERAL\\", "10", ""};
    EXPECT_EQ(make_tail(tail, r, 4), 23u);
}

TEST(CommandTail, ValueThatWouldPass126EndsTheList)
{
    const std::string a(60, 'a'), b(64, 'b'), c(1, 'c');
    const char *vals[] = {a.c_str(), b.c_str(), c.c_str()};
    unsigned char tail[os::tail_size];
    EXPECT_EQ(make_tail(tail, vals, 3), 126u);  // 61 + 65 = 126: c would pass it
    EXPECT_EQ(tail[127], '\r');
}

// The environment strings make_env reads, through Next.
std::vector<std::string> strings;

const char *Next(size_t *pos) { return *pos < strings.size() ? strings[(*pos)++].c_str() : nullptr; }

// DOS keeps its environment block below 8,192 bytes.
constexpr size_t dos_env_size = 8192;

TEST(EnvBlock, LayoutAndLimit)
{
    strings = {"PATH=C:\\DOS", "VORIZA=C:\\BBS", "", "AFTER=EMPTY"};
    char block[dos_env_size];
    size_t n = make_env(block, sizeof block, Next, "C:\\BBS\\RARUDU.EXE");
    const std::string want = std::string("PATH=C:\\DOS\0VORIZA=C:\\BBS\0\0\x01\0", 29) +
                             "C:\\BBS\\RARUDU.EXE" + std::string(1, '\0');
    ASSERT_EQ(n, want.size());
    EXPECT_EQ(std::string(block, n), want);

    // Total length 8191 fits; 8192 does not.
    const char *full = "C:\\R.EXE";  // 8 characters and its zero byte
    for (size_t total : {8191u, 8192u}) {
        strings = {"X=" + std::string(total - 13 - 2, 'v')};
        EXPECT_EQ(make_env(block, sizeof block, Next, full), total < 8192 ? total : 0u) << total;
    }
}

// Records every full name the search tries; a name in `hit` ends it.
struct Tried {
    std::vector<std::string> names;
    std::string hit;
};

bool Try(const os::dos_name &full, void *arg)
{
    Tried *t = (Tried *)arg;
    t->names.push_back(std::string(full.text, full.hostlen) + "|" +
                       std::string(full.text + full.hostlen));
    return t->names.back() == t->hit;
}

// The search over a buffer of its own; the name it returns, shown as Try shows it, or ""
// when nothing was found.
char full[os::path_size];

std::string Find(const char *path, int drive, curdir_fn curdir, Tried *t)
{
    memset(full, 'x', sizeof full);
    os::dos_name found = search_places(path, "rarudu.exe", drive, curdir, Try, t, full,
                                       sizeof full);
    if (!found.text) return "";
    EXPECT_EQ(found.text, full);
    return std::string(found.text, found.hostlen) + "|" + (found.text + found.hostlen);
}

bool CurDir(int drive, char *buf, size_t size)
{
    const char *d = drive == 2 ? "BBS" : drive == 3 ? "WORK\\Sub" : "";
    if (drive != 2 && drive != 3 && drive != 4) return false;
    snprintf(buf, size, "%s", d);
    return true;
}

// The separator between a current directory and an entry in host form, both the host's.
const std::string sep(1, os::host_separator);

// The names are shown with a bar where the part in the host's spelling ends.
TEST(Search, PlacesInOrder)
{
    struct Case {
        const char *path;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {nullptr, {"C:\\BBS|\\RARUDU.EXE"}},
        {"", {"C:\\BBS|\\RARUDU.EXE"}},
        {"\\util;D:;bin;D:\\TOOLS/",
         {"C:\\BBS|\\RARUDU.EXE", "|C:\\UTIL\\RARUDU.EXE", "|D:\\RARUDU.EXE",
          "C:\\BBS" + sep + "bin|\\RARUDU.EXE", "|D:\\TOOLS/RARUDU.EXE"}},
        {";C:\\DOS", {"C:\\BBS|\\RARUDU.EXE", "|C:\\RARUDU.EXE", "|C:\\DOS\\RARUDU.EXE"}},
        {"C:\\DOS;", {"C:\\BBS|\\RARUDU.EXE", "|C:\\DOS\\RARUDU.EXE"}},
        {"a;;b", {"C:\\BBS|\\RARUDU.EXE", "C:\\BBS" + sep + "a|\\RARUDU.EXE", "|C:\\RARUDU.EXE",
                  "C:\\BBS" + sep + "b|\\RARUDU.EXE"}},
        {"d:sub;e:rel;Q:x", {"C:\\BBS|\\RARUDU.EXE", "D:\\WORK\\Sub|\\SUB\\RARUDU.EXE",
                             "E:\\|REL\\RARUDU.EXE"}},
        {"C:\\DOS\\", {"C:\\BBS|\\RARUDU.EXE", "|C:\\DOS\\RARUDU.EXE"}},
        // Host entries keep their spelling, and one from the root is a host path with no
        // drive; one with a backslash is DOS text.
        {"/opt/Tools;/opt/Tools/;opt/x\\Y;../Up", {"C:\\BBS|\\RARUDU.EXE",
          "/opt/Tools|\\RARUDU.EXE", "/opt/Tools/|RARUDU.EXE",
          "C:\\BBS|\\OPT/X\\Y\\RARUDU.EXE", "C:\\BBS" + sep + "../Up|\\RARUDU.EXE"}},
    };
    for (const auto &c : cases) {
        Tried t;
        EXPECT_EQ(Find(c.path, 2, CurDir, &t), "");
        EXPECT_EQ(t.names, c.names) << (c.path ? c.path : "(unset)");
    }
}

TEST(Search, FirstMatchEndsIt)
{
    Tried t;
    t.hit = "|C:\\UTIL\\RARUDU.EXE";
    EXPECT_EQ(Find("\\util;D:", 2, CurDir, &t), t.hit);
    EXPECT_EQ(t.names.size(), 2u);
}

// The working directory /home/w lies on no drive: it is the current directory in host form,
// and names on the current drive get no drive letter (the backend's map puts them on one,
// from its root: a relative entry of DOS text is not below the working directory).
bool NoDrive(int drive, char *buf, size_t size)
{
    if (drive == os::no_drive) {
        snprintf(buf, size, "%s", "/home/w");
        return true;
    }
    return CurDir(drive, buf, size);
}

TEST(Search, WorkingDirectoryOnNoDrive)
{
    Tried t;
    // (@ stands just before A: it names no drive, and no working directory either.)
    EXPECT_EQ(Find("\\util;bin;..\\Net;;d:sub;@:x;/opt", os::no_drive, NoDrive, &t), "");
    EXPECT_EQ(t.names, (std::vector<std::string>{
                           "/home/w|\\RARUDU.EXE", "|\\UTIL\\RARUDU.EXE",
                           "/home/w" + sep + "bin|\\RARUDU.EXE", "|..\\NET\\RARUDU.EXE",
                           "|\\RARUDU.EXE", "D:\\WORK\\Sub|\\SUB\\RARUDU.EXE",
                           "/opt|\\RARUDU.EXE"}));
}

bool RootDir(int, char *buf, size_t)
{
    buf[0] = 0;
    return true;
}

TEST(Search, RootAsCurrentDirectory)
{
    Tried t;
    Find("x", 2, RootDir, &t);
    EXPECT_EQ(t.names, (std::vector<std::string>{"C:\\|RARUDU.EXE", "C:\\x|\\RARUDU.EXE"}));
}

// The run options and area directory of the calls, and what they came to, counted as the
// driver counts them.
struct Calls {
    std::string code, dir, num, exp;
    bool test = false;
    long calls = 0, failed = 0, killed = 0;
};
Calls C;

// Sets the run options and area for the calls that follow.
void Area(const char *code, const char *dir, const char *num, const char *exp, bool test)
{
    C = Calls{code, dir, num, exp, test};
}

call_result Call(long area)
{
    run_options opt{};
    snprintf(opt.DOCODE, sizeof opt.DOCODE, "%s", C.code.c_str());
    snprintf(opt.DONUM, sizeof opt.DONUM, "%s", C.num.c_str());
    snprintf(opt.DOEXP, sizeof opt.DOEXP, "%s", C.exp.c_str());
    opt.TESTONLY = C.test ? -1 : 0;
    call_result r = call_area(area, C.dir.c_str(), opt);
    if (r != call_result::shown) C.calls++;
    if (r == call_result::failed) C.failed++;
    if (r == call_result::killed) C.killed++;
    return r;
}

TEST(Call, TestRunShowsAllFourValuesAndRunsNothing)
{
    fake::reset();
    fake::existing = {"C:\\BBS\\RARUDU.EXE"};
    fake::curdir = "BBS";
    const std::pair<std::vector<const char *>, std::string> cases[] = {
        {{"", "C:\\MAIL\\GENERAL\\", "0", "/D30"},
         "RARUDU  C:\\MAIL\\GENERAL\\ 0 /D30 (would have been called)\n"},
        {{"/R", "C:\\MAIL\\GENERAL\\", "10", ""},
         "RARUDU /R C:\\MAIL\\GENERAL\\ 10  (would have been called)\n"},
    };
    for (const auto &[v, want] : cases) {
        Area(v[0], v[1], v[2], v[3], true);
        call_result r{};
        EXPECT_EQ(Captured([&] { r = Call(1); }).out, want);
        EXPECT_EQ(r, call_result::shown);
    }
    EXPECT_TRUE(fake::execs.empty());
    EXPECT_EQ(C.calls, 0);
}

TEST(Call, LiveRunPassesTailWordsAndEnvironment)
{
    fake::reset();
    fake::curdir = "BBS";
    fake::pathlist = "\\UTIL";
    fake::existing = {"C:\\UTIL\\RARUDU.EXE"};
    fake::environ_strings = {"PATH=/util", "VORIZA=/bbs"};
    Area("/D", "C:\\MAIL\\GENERAL\\", "50", "/D30 /RX", false);
    EXPECT_EQ(Captured([] { Call(1); }).out, "\n");
    ASSERT_EQ(fake::execs.size(), 1u);
    const auto &e = fake::execs[0];
    EXPECT_EQ(e.fullname, "C:\\UTIL\\RARUDU.EXE");
    EXPECT_EQ(e.name, "rarudu.exe");
    EXPECT_EQ(e.tail, " /D C:\\MAIL\\GENERAL\\ 50 /D30 /RX");
    EXPECT_EQ(e.envp, fake::environ_strings);
    EXPECT_EQ(e.block, std::string("PATH=/util\0VORIZA=/bbs\0\0\x01\0", 26) +
                           "C:\\UTIL\\RARUDU.EXE" + std::string(1, '\0'));
    EXPECT_EQ(C.failed, 0);

    Area("", "C:\\MAIL\\GENERAL\\", "0", "/D30", false);
    Captured([] { Call(2); });
    EXPECT_EQ(fake::execs.at(1).tail, "");
}

// The call hands on which part of the name is in the host's spelling.
TEST(Call, HostSpellingReachesTheBackend)
{
    fake::reset();
    fake::curdir = "srv\\Bbs";
    fake::pathlist = "/opt/Tools";
    fake::existing = {"/opt/Tools\\RARUDU.EXE"};
    Area("/D", "C:\\A\\", "1", "", false);
    Captured([] { Call(1); });
    ASSERT_EQ(fake::execs.size(), 1u);
    EXPECT_EQ(fake::execs[0].fullname, "/opt/Tools\\RARUDU.EXE");
    EXPECT_EQ(fake::execs[0].hostlen, 10u);
}

// A place that could not be searched does not end the search; when nothing is found, the
// failure names the first such reason rather than absence.
TEST(Call, UnsearchablePlaceIsNamedWhenNothingIsFound)
{
    fake::reset();
    fake::curdir = "BBS";
    fake::pathlist = "/shut;/bin";
    fake::unsearchable = {{"/shut\\RARUDU.EXE", "cannot look up /shut/RARUDU.EXE: Permission denied"}};
    Area("/D", "C:\\A\\", "1", "", false);
    EXPECT_EQ(Captured([] { Call(1); }).err,
              "msgsweep: area 1: searching for rarudu.exe: cannot look up /shut/RARUDU.EXE: "
              "Permission denied\n");
    fake::existing = {"/bin\\RARUDU.EXE"};
    Captured([] { Call(2); });
    ASSERT_EQ(fake::execs.size(), 1u);
    EXPECT_EQ(fake::execs[0].fullname, "/bin\\RARUDU.EXE");
    EXPECT_EQ(C.failed, 1);
}

TEST(Call, FailuresPrintOnlyTheNewlineAndAreCounted)
{
    fake::reset();
    fake::curdir = "BBS";
    Area("/D", "C:\\A\\", "1", "", false);

    Output o = Captured([] { Call(3); });  // not found anywhere
    EXPECT_EQ(o.out, "\n");
    EXPECT_EQ(o.err,
              "msgsweep: area 3: rarudu.exe not found in the current directory or along PATH\n");

    fake::existing = {"C:\\BBS\\RARUDU.EXE"};
    fake::environ_strings = {"BIG=" + std::string(os::env_block_size, 'x')};
    o = Captured([] { Call(4); });  // environment too large
    EXPECT_EQ(o.out, "\n");
    EXPECT_NE(o.err.find("area 4: environment too large"), std::string::npos);
    EXPECT_TRUE(fake::execs.empty());

    fake::environ_strings = {"A=1"};
    fake::exec_fails = true;
    o = Captured([] { Call(5); });  // cannot start
    EXPECT_EQ(o.out, "\n");
    EXPECT_NE(o.err.find("area 5: cannot run"), std::string::npos);
    EXPECT_EQ(C.calls, 3);
    EXPECT_EQ(C.failed, 3);
}

// A start that finds the program found gone makes the search anew, once, before the area is
// given up: a kept answer the tree no longer bears out is not the area's failure.
TEST(Call, UnreachableProgramIsSearchedForAnewOnce)
{
    fake::reset();
    fake::curdir = "BBS";
    fake::existing = {"C:\\BBS\\RARUDU.EXE"};
    Area("/D", "C:\\A\\", "1", "", false);
    fake::exec_unreachable = 1;
    call_result r{};
    Output o = Captured([&] { r = Call(1); });
    EXPECT_EQ(r, call_result::ran);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(fake::searches_anew, 1);
    EXPECT_EQ(fake::execs.size(), 2u);

    fake::execs.clear();
    fake::exec_unreachable = 2;
    o = Captured([&] { r = Call(2); });
    EXPECT_EQ(r, call_result::failed);
    EXPECT_EQ(o.err, "msgsweep: area 2: cannot run C:\\BBS\\RARUDU.EXE: No such file or directory\n");
    EXPECT_EQ(fake::searches_anew, 2);
    EXPECT_EQ(fake::execs.size(), 2u);  // one search anew, not more
}

// A search list the host has but cannot hand over whole is said to be so, not taken for no
// search list at all.
TEST(Call, PathTooLongIsToldApartFromNotFound)
{
    fake::reset();
    fake::curdir = "BBS";
    fake::pathlist_too_long = true;
    Area("/D", "C:\\A\\", "1", "", false);
    call_result r{};
    EXPECT_EQ(Captured([&] { r = Call(1); }).err,
              "msgsweep: area 1: rarudu.exe not found in the current directory or along PATH "
              "(PATH is too long to be searched)\n");
    EXPECT_EQ(r, call_result::failed);

    // The current directory is still searched.
    fake::existing = {"C:\\BBS\\RARUDU.EXE"};
    Captured([&] { r = Call(2); });
    EXPECT_EQ(r, call_result::ran);
    EXPECT_EQ(fake::execs.size(), 1u);
}

// A processor ended by a signal did not process its area, unless the operator's Ctrl-C or
// Ctrl-\ ended it; an exit code, whatever it is, is not looked at.
TEST(Call, ProcessorEndedBySignalIsReportedAndCounted)
{
    const struct {
        int signal;
        bool core;
        const char *err;
    } cases[] = {
        {0, false, ""},
        {2, false, ""},
        {3, true, ""},
        {11, false, "msgsweep: area 7: rarudu.exe ended by signal 11 (Fake signal)\n"},
        {6, true, "msgsweep: area 7: rarudu.exe ended by signal 6 (Fake signal), core dumped\n"},
    };
    for (const auto &c : cases) {
        fake::reset();
        fake::curdir = "BBS";
        fake::existing = {"C:\\BBS\\RARUDU.EXE"};
        fake::exec_signal = c.signal;
        fake::exec_core = c.core;
        Area("/D", "C:\\A\\", "1", "", false);
        Output o = Captured([] { Call(7); });
        EXPECT_EQ(o.out, "\n");
        EXPECT_EQ(o.err, c.err) << c.signal;
        EXPECT_EQ(C.killed, *c.err ? 1 : 0) << c.signal;
        EXPECT_EQ(C.failed, 0);
    }
}

}  // namespace
