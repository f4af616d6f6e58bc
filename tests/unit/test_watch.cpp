// SPDX-License-Identifier: MIT
// Directory change notification over the host's own (inotify): a change is reported, and a
// "no change" that is held to save system calls gives way after watch_again or a moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "watch.h"

using namespace posix;

namespace {

class Watch : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char t[] = "/tmp/msgsweep-watch.XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
        watch_reset();
        ASSERT_TRUE(watch_dir(dir.c_str()));
        ASSERT_FALSE(watch_changed());
    }
    void TearDown() override
    {
        watch_reset();
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    void Touch(const char *name) { std::ofstream(dir + "/" + name) << "x"; }
};

TEST_F(Watch, ChangeSeenAfterWatchAgain)
{
    Touch("rarudu.exe");
    watch_again();
    EXPECT_TRUE(watch_changed());
    EXPECT_TRUE(watch_changed()) << "a change stays reported until watch_reset";
    watch_reset();
    EXPECT_TRUE(watch_changed()) << "nothing watched: unknown";
}

TEST_F(Watch, HeldAnswerGivesWayAfterAMoment)
{
    Touch("rarudu.exe");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(watch_changed());
}

TEST_F(Watch, NothingChangedStaysNo)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(watch_changed());
    watch_again();
    EXPECT_FALSE(watch_changed());
}

}  // namespace
