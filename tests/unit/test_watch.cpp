// Directory change notification over the host's own (inotify): a change is reported, and a
// "no change" that is held to save system calls gives way after WATCHAGAIN or a moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "watch.h"

namespace {

class Watch : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        char t[] = "/tmp/msgsweep-watch.XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
        WATCHRESET();
        ASSERT_EQ(WATCHDIR(dir.c_str()), -1);
        ASSERT_EQ(WATCHCHANGED(), 0);
    }
    void TearDown() override
    {
        WATCHRESET();
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    void Touch(const char *name) { std::ofstream(dir + "/" + name) << "x"; }
};

TEST_F(Watch, ChangeSeenAfterWatchAgain)
{
    Touch("rarudu.exe");
    WATCHAGAIN();
    EXPECT_EQ(WATCHCHANGED(), -1);
    EXPECT_EQ(WATCHCHANGED(), -1) << "a change stays reported until WATCHRESET";
    WATCHRESET();
    EXPECT_EQ(WATCHCHANGED(), -1) << "nothing watched: unknown";
}

TEST_F(Watch, HeldAnswerGivesWayAfterAMoment)
{
    Touch("rarudu.exe");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(WATCHCHANGED(), -1);
}

TEST_F(Watch, NothingChangedStaysNo)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(WATCHCHANGED(), 0);
    WATCHAGAIN();
    EXPECT_EQ(WATCHCHANGED(), 0);
}

}  // namespace
