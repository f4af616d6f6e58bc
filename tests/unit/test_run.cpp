// Whole runs over the fake backend: the board lock of a live run, a list file that
// changes under the sweep, and a terminal that hangs up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakeos.h"
#include "sweep.h"
#include "toolkit.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs MAIN with the switches over a board at C:\B holding two areas.
Outcome Sweep(std::vector<std::string> words)
{
    fake::env["VORIZA"] = "C:\\B";
    fake::files["C:\\B\\DUZOVE.BBS"] = "1 C:\\MAIL\\A a\n2 C:\\MAIL\\B b\n";
    fake::curdir = "BBS";
    fake::existing = {"C:\\BBS\\RARUDU.EXE"};
    fake::environ_strings = {"A=1"};
    TESTONLY = 0;
    CALLS = FAILED = KILLED = 0;
    DOCODE[0] = DOEXP[0] = 0;
    words.insert(words.begin(), "msgsweep");
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Outcome r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        MAIN((int)words.size(), argv.data());
    } catch (const fake::ExitCalled &e) {
        r.status = e.status;
    }
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

TEST(WholeRun, LiveRunLocksTheBaseDirectoryBeforeAnyArea)
{
    fake::reset();
    Outcome r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fake::execs.size(), 2u);
    EXPECT_EQ(fake::opened, (std::vector<std::pair<std::string, size_t>>{
                                {"C:\\B\\DUZOVE.BBS", 0}, {"C:\\B\\", 0}}));

    // Held by another live run: nothing listed, nothing called, status 4.
    fake::reset();
    fake::lock_answer = 0;
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(fake::execs.empty());
    EXPECT_EQ(r.out.find("    1:"), std::string::npos);
    EXPECT_EQ(r.err, "msgsweep: another live sweep of this board is running (it holds the lock "
                     "on the base directory); not started\n");

    // The file system cannot lock: said once, and the sweep goes on.
    fake::reset();
    fake::lock_answer = 1;
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fake::execs.size(), 2u);
    EXPECT_EQ(r.err, "msgsweep: the board's base directory cannot be locked (cannot lock /x: "
                     "Operation not supported); another live sweep of this board would not be "
                     "kept out\n");

    // A test run takes no lock, even where another run holds it.
    fake::reset();
    fake::lock_answer = 0;
    r = Sweep({"/D1", "/N"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fake::opened.size(), 1u);
    EXPECT_NE(r.out.find("    2:  b"), std::string::npos);
}

TEST(WholeRun, ListChangedAfterACallStopsTheSweep)
{
    fake::reset();
    fake::changed_after = 0;  // any look after the first call finds the list changed
    Outcome r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(fake::execs.size(), 1u);
    EXPECT_EQ(r.out.find("    2:"), std::string::npos);
    EXPECT_EQ(r.err, "msgsweep: the area list file changed while it was read; areas after "
                     "area 1 were not swept\n");
}

TEST(WholeRun, HungUpTerminalStopsAfterTheCurrentAreaWithStatus129)
{
    const std::string hungup =
        "msgsweep: the terminal hung up; areas after area 1 were not swept\n";
    const struct {
        std::vector<int> keys;
        int status;
        std::string err;
    } cases[] = {
        {{fake::HANGUP}, 129, hungup},       // seen by the key check
        {{'x', fake::HANGUP}, 129, hungup},  // seen while the prompt waits
        {{'x', -1}, 0, ""},                  // the end of other input answers Y: a quit
    };
    for (const auto &c : cases) {
        fake::reset();
        fake::keys.assign(c.keys.begin(), c.keys.end());
        Outcome r = Sweep({"/D1"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(fake::execs.size(), 1u);  // area 2 is not called
    }
}

}  // namespace
