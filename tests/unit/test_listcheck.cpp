// SPDX-License-Identifier: MIT
// The change check of the list file (platform/common/listcheck.*), the same on every host,
// over the fake backend's stamps: what counts as a change, when a stamp is trusted, and
// what it costs.
#include <gtest/gtest.h>

#include <string>

#include "fakeos.h"
#include "platform.h"

namespace {

// Opens name holding text and reads `read` bytes of it.
int OpenAndRead(const std::string &name, const std::string &text, size_t read)
{
    fake::files[name] = text;
    fake::read_chunk = read;
    int h = -1;
    EXPECT_TRUE(os::open_file({name.c_str(), 0}, &h)) << name;
    char buf[4096];
    size_t got = 0;
    EXPECT_TRUE(os::read_file(h, buf, sizeof buf, &got));
    EXPECT_EQ(got, read);
    return h;
}

// A writer's doing between two looks, and what the look says: the file's text afterwards,
// whether its time of writing moved (it is then after the clock) or stayed, and whether
// the stamp taken at open was settled (its time well before the clock) or not.
TEST(ChangeCheck, OnlyOtherBytesWhereTheReadWasAreAChange)
{
    const std::string text = "1 C:\\A a\n2 C:\\B b\n3 C:\\C c\n";  // 27 bytes; 18 are read
    const struct {
        const char *what;
        std::string now;
        bool moved, settled;
        bool changed;
        bool reread;  // the look read the file again
    } cases[] = {
        {"nothing written", text, false, true, false, false},
        {"the same text saved again", text, true, true, false, true},
        {"rewritten in the part read", "1 C:\\A a\n2 C:\\X x\n3 C:\\C c\n", true, true, true, true},
        {"rewritten after the part read", "1 C:\\A a\n2 C:\\B b\n9 C:\\Z z\n", true, true, false,
         true},
        {"grown at its end", text + "4 C:\\D d\n", true, true, false, true},
        {"shorter than the part read", "1 C:\\A a\n", true, true, true, false},
        {"emptied", "", true, true, true, false},
        // A second write in the same tick leaves the time as it was: a settled stamp is
        // trusted and nothing is read; an unsettled one is not, and the re-read sees it.
        {"rewritten within the tick, settled", "1 C:\\A a\n2 C:\\X x\n3 C:\\C c\n", false, true,
         false, false},
        {"rewritten within the tick, not settled", "1 C:\\A a\n2 C:\\X x\n3 C:\\C c\n", false,
         false, true, true},
        {"nothing written, not settled", text, false, false, false, true},
    };
    for (const auto &c : cases) {
        fake::reset();
        fake::written["F"] = c.settled ? 50 : fake::stamp_clock;
        int h = OpenAndRead("F", text, 18);
        fake::files["F"] = c.now;
        if (c.moved) fake::written["F"] = fake::stamp_clock + 1;
        fake::reads_at = 0;
        EXPECT_EQ(os::file_changed(h), c.changed) << c.what;
        EXPECT_EQ(fake::reads_at > 0, c.reread) << c.what;
        os::close_file(h);
    }
}

// A file found unchanged takes its new stamp: once that is settled, the next look reads
// nothing; until then every look reads again.
TEST(ChangeCheck, AStampFoundUnchangedIsTrustedOnceSettled)
{
    fake::reset();
    fake::written["F"] = 50;
    int h = OpenAndRead("F", "1 C:\\A a\n", 9);
    fake::written["F"] = 99;  // saved again, just before the clock
    EXPECT_FALSE(os::file_changed(h));
    fake::reads_at = 0;
    EXPECT_FALSE(os::file_changed(h));
    EXPECT_GT(fake::reads_at, 0);  // 100 - 99 is within the slack
    fake::stamp_clock = 101;
    EXPECT_FALSE(os::file_changed(h));  // taken at 101: settled
    fake::reads_at = 0;
    EXPECT_FALSE(os::file_changed(h));
    EXPECT_EQ(fake::reads_at, 0);
    os::close_file(h);
}

// What cannot be told is a change, unless a re-read can still tell it: no stamp, or a read
// that fails, is a change; a stamp without a size (DOS, when the entry is not found) leaves
// it to the re-read, and is never trusted.
TEST(ChangeCheck, WhatCannotBeToldIsAChangeUnlessTheReReadTellsIt)
{
    const std::string text = "1 C:\\A a\n";
    fake::reset();
    int h = OpenAndRead("F", text, 9);
    fake::no_stamp = true;
    EXPECT_TRUE(os::file_changed(h));
    os::close_file(h);

    fake::reset();
    h = OpenAndRead("F", text, 9);
    fake::written["F"] = 200;
    fake::reread_fails = true;
    EXPECT_TRUE(os::file_changed(h));
    os::close_file(h);

    for (const std::string &now : {text, std::string("1 C:\\X x\n")}) {
        fake::reset();
        h = OpenAndRead("F", text, 9);
        fake::size_unknown = true;
        fake::files["F"] = now;
        EXPECT_EQ(os::file_changed(h), now != text) << now;
        fake::reads_at = 0;
        EXPECT_EQ(os::file_changed(h), now != text) << now;
        EXPECT_GT(fake::reads_at, 0) << now;
        os::close_file(h);
    }
}

// The end of a file that has become shorter than what was read of it is a read error (the
// text before it may be a line cut in two); an end after growth, or where the size cannot
// be told, is an end.
TEST(ChangeCheck, AnEndShorterThanWhatWasReadIsAReadError)
{
    const struct {
        std::string now;
        bool unknown;
        bool ok;
        size_t got;
    } cases[] = {
        {"12345678", false, true, 0},
        {"1234567890", false, true, 2},
        {"1234", false, false, 0},
        {"1234", true, true, 0},
    };
    for (const auto &c : cases) {
        fake::reset();
        int h = OpenAndRead("F", "12345678", 8);
        fake::files["F"] = c.now;
        fake::size_unknown = c.unknown;
        char buf[16];
        size_t got = 99;
        EXPECT_EQ(os::read_file(h, buf, sizeof buf, &got), c.ok) << c.now;
        EXPECT_EQ(got, c.got) << c.now;
        os::close_file(h);
    }
}

// A file whose size means nothing (POSIX: a generated file, which shows 0 at open) is read
// to where its reads end, and no look finds it changed.
TEST(ChangeCheck, AnUnsizedFileIsReadToItsEndUnchecked)
{
    fake::reset();
    fake::generated.insert("G");
    int h = OpenAndRead("G", "1 C:\\A a\n2 C:\\B b\n", 9);
    fake::files["G"] = "other";
    fake::written["G"] = 200;
    EXPECT_FALSE(os::file_changed(h));
    EXPECT_EQ(fake::reads_at, 0);
    char buf[16];
    size_t got = 99;
    EXPECT_TRUE(os::read_file(h, buf, sizeof buf, &got));  // shorter than read, yet an end
    EXPECT_EQ(got, 0u);
    os::close_file(h);
}

// Each open file has its own log, as many as the host keeps open at once; a closed one
// leaves its place to the next.
TEST(ChangeCheck, EveryOpenFileHasItsOwnLogUpToTheHostsNumber)
{
    fake::reset();
    int h[os::checked_files];
    for (int i = 0; i < os::checked_files; i++)
        h[i] = OpenAndRead("F" + std::to_string(i), "text " + std::to_string(i), 6);
    int more = -1;
    fake::files["MORE"] = "x";
    EXPECT_FALSE(os::open_file({"MORE", 0}, &more));
    fake::files["F0"] = "TEXT 0";
    fake::written["F0"] = 200;
    EXPECT_TRUE(os::file_changed(h[0]));
    for (int i = 1; i < os::checked_files; i++) EXPECT_FALSE(os::file_changed(h[i])) << i;
    os::close_file(h[0]);
    EXPECT_TRUE(os::open_file({"MORE", 0}, &more));
    os::close_file(more);
    for (int i = 1; i < os::checked_files; i++) os::close_file(h[i]);
}

}  // namespace
