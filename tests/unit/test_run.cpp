// SPDX-License-Identifier: MIT
// Whole runs over the fake backend: the example run byte for byte, failed calls, a read
// error, the board lock of a live run, a list file that changes under the sweep, and a
// terminal that hangs up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "fakeos.h"
#include "sweep.h"
#include "toolkit.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs MAIN with the switches over a board at C:\B holding two areas (unless the test gave
// it another list).
Outcome Sweep(std::vector<std::string> words)
{
    fake::env["VORIZA"] = "C:\\B";
    fake::files.emplace("C:\\B\\DUZOVE.BBS", "1 C:\\MAIL\\A a\n2 C:\\MAIL\\B b\n");
    fake::curdir = "BBS";
    fake::existing = {"C:\\BBS\\RARUDU.EXE"};
    fake::environ_strings = {"A=1"};
    words.insert(words.begin(), "msgsweep");
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    Outcome r;
    Output o = Captured([&] { r.status = MAIN((int)words.size(), argv.data()); });
    r.out = o.out;
    r.err = o.err;
    return r;
}

const std::string banner = "MSGSWEEP " MSGSWEEP_VERSION "\nDelete Stale Messages on this system\n\n"
                           "Date/Time of this run           10-14-1990  09:05\n";

// The documented example: a test run, a key pressed after the first area and answered N.
TEST(WholeRun, ExampleRunByteForByte)
{
    fake::reset();
    fake::keys = {'n'};
    Outcome r = Sweep({"/D100", "/E30", "/X", "/N"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner +
                         "TEST ONLY: **NO** MESSAGES WILL BE DELETED\n"
                         "Using: C:\\B\\DUZOVE.BBS\n"
                         "\n"
                         "    1:  a\n"
                         "RARUDU /D C:\\MAIL\\A\\ 100 /D30 /RX (would have been called)\n"
                         "\n"
                         "\n"
                         "Do you wish to QUIT now [y/n]? N\n"
                         "\n"
                         "    2:  b\n"
                         "RARUDU /D C:\\MAIL\\B\\ 100 /D30 /RX (would have been called)\n"
                         "\n"
                         "THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED\n");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fake::execs.empty());

    // Live, the same switches reach the processor as its command tail, and a second run in
    // the same process starts afresh: no test-run state is left over.
    fake::reset();
    r = Sweep({"/D100", "/E30", "/X"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "Using: C:\\B\\DUZOVE.BBS\n\n    1:  a\n\n    2:  b\n\n");
    ASSERT_EQ(fake::execs.size(), 2u);
    EXPECT_EQ(fake::execs[0].fullname, "C:\\BBS\\RARUDU.EXE");
    EXPECT_EQ(fake::execs[0].tail, " /D C:\\MAIL\\A\\ 100 /D30 /RX");
    EXPECT_EQ(fake::execs[1].tail, " /D C:\\MAIL\\B\\ 100 /D30 /RX");
}

// Calls that cannot be made: each said on standard error, the sweep goes on, and the run
// ends with the closing count and status 2.
// A bad host setting ends the run at once, before anything of it is shown or opened.
TEST(WholeRun, BadHostSettingEndsTheRunFirst)
{
    fake::reset();
    fake::settings_error = "MSGSWEEP_DRIVES: drive C: given twice";
    Outcome r = Sweep({"/D100"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "msgsweep: MSGSWEEP_DRIVES: drive C: given twice\n");
    EXPECT_TRUE(fake::opened.empty());
    EXPECT_TRUE(fake::execs.empty());
}

TEST(WholeRun, FailedCallsAreCountedAndEndWithStatus2)
{
    fake::reset();
    fake::exec_fails = true;
    Outcome r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(fake::execs.size(), 2u);
    EXPECT_EQ(r.err, "msgsweep: area 1: cannot run C:\\BBS\\RARUDU.EXE: Permission denied\n"
                     "msgsweep: area 2: cannot run C:\\BBS\\RARUDU.EXE: Permission denied\n"
                     "msgsweep: 2 of 2 areas were not processed (calls that could not be made: "
                     "2)\n");

    // One processor killed, one not found: both reasons counted.
    fake::reset();
    fake::exec_signal = 11;
    fake::files["C:\\B\\DUZOVE.BBS"] = "1 C:\\MAIL\\A a\n2 \\\\ b\n";
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "msgsweep: area 1: rarudu.exe ended by signal 11 (Fake signal)\n"
                     "msgsweep: area 2 has no directory; skipped\n"
                     "msgsweep: 2 of 2 areas were not processed (processors that ended "
                     "abnormally: 1, without a directory: 1)\n");
}

// A read error ends the list there: what was read is swept, the rest is said to be
// unswept, and the status is 3.
TEST(WholeRun, ReadErrorEndsTheSweepWithStatus3)
{
    fake::reset();
    fake::read_chunk = 14;  // the first line whole; the next read fails
    fake::fail_read_after = 14;
    Outcome r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(fake::execs.size(), 1u);
    EXPECT_EQ(r.out, banner + "Using: C:\\B\\DUZOVE.BBS\n\n    1:  a\n\n");
    EXPECT_EQ(r.err, "msgsweep: the area list file could not be read to its end; areas after "
                     "area 1 were not swept\n");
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
    fake::lock_answer = (int)os::lock_result::busy;
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(fake::execs.empty());
    EXPECT_EQ(r.out.find("    1:"), std::string::npos);
    EXPECT_EQ(r.err, "msgsweep: another live sweep of this board is running (it holds the lock "
                     "on the base directory); not started\n");

    // Any other failure to take it (the directory cannot be opened, no descriptor left)
    // ends the run as one that could not start, with the reason and what to change.
    fake::reset();
    fake::lock_answer = (int)os::lock_result::failed;
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fake::execs.empty());
    EXPECT_EQ(r.out.find("    1:"), std::string::npos);
    EXPECT_EQ(r.err, "msgsweep: the board's lock cannot be taken, so this live run is not "
                     "started: cannot open /x: Permission denied; give the sweep's user read "
                     "permission on the base directory\n");

    // The file system cannot lock: said once, and the sweep goes on.
    fake::reset();
    fake::lock_answer = (int)os::lock_result::unsupported;
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fake::execs.size(), 2u);
    EXPECT_EQ(r.err, "msgsweep: the board's base directory cannot be locked (cannot lock /x: "
                     "Operation not supported); another live sweep of this board would not be "
                     "kept out\n");

    // A host without locks: nothing said, and the sweep goes on.
    fake::reset();
    fake::lock_answer = (int)os::lock_result::no_locks;
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(fake::execs.size(), 2u);
    EXPECT_EQ(r.err, "");

    // A test run takes no lock, even where another run holds it or it cannot be taken.
    for (os::lock_result answer : {os::lock_result::busy, os::lock_result::failed}) {
        fake::reset();
        fake::lock_answer = (int)answer;
        r = Sweep({"/D1", "/N"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(fake::opened.size(), 1u);
        EXPECT_NE(r.out.find("    2:  b"), std::string::npos);
    }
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

    // Seen before the read that would bring the rest of a line of 79 characters and more:
    // that piece is neither listed nor taken for a cut directory.
    fake::reset();
    const std::string dir = "C:\\" + std::string(75, 'D');  // "1 " and it: 79 characters
    fake::files["C:\\B\\DUZOVE.BBS"] = "1 " + dir + "X more\n2 C:\\MAIL\\B b\n";
    fake::read_chunk = 79;
    fake::changed_after = 79;
    r = Sweep({"/D1"});
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(fake::execs.empty());
    EXPECT_EQ(r.out.find("    1:"), std::string::npos);
    EXPECT_EQ(r.err, "msgsweep: the area list file changed while it was read; areas after "
                     "area 0 were not swept\n");
}

TEST(WholeRun, HungUpTerminalStopsAfterTheCurrentAreaWithStatus129)
{
    const std::string hungup =
        "msgsweep: the terminal hung up; areas after area 1 were not swept\n";
    const std::string changed = "msgsweep: the area list file changed while it was read; "
                                "areas after area 1 were not swept\n";
    const struct {
        std::vector<int> keys;
        bool list_changed;  // the call also rewrote the list
        int status;
        std::string err;
    } cases[] = {
        {{fake::HANGUP}, false, 129, hungup},       // seen by the key check
        {{'x', fake::HANGUP}, false, 129, hungup},  // seen while the prompt waits
        {{'x', -1}, false, 0, ""},                  // the end of other input answers Y: a quit
        {{fake::HANGUP}, true, 129, changed + hungup},  // both said; the hang-up's status wins
    };
    for (const auto &c : cases) {
        fake::reset();
        fake::keys.assign(c.keys.begin(), c.keys.end());
        if (c.list_changed) fake::changed_after = 0;
        Outcome r = Sweep({"/D1"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(fake::execs.size(), 1u);  // area 2 is not called
    }
}

}  // namespace
