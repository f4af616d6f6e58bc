// SPDX-License-Identifier: MIT
// Directory change notification over the host's own (inotify): each change is reported
// with its directory's id and the entry's name, a directory removed or a watch stopped as
// such, and a "no change" that is held to save system calls gives way after watch_again or
// a moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "watch.h"

using namespace posix;
using K = dos::watch_event;

namespace {

using Change = std::tuple<K::kind_t, int, std::string>;

void Note(const K &e, void *arg)
{
    ((std::vector<Change> *)arg)->emplace_back(e.kind, e.id, e.name ? e.name : "");
}

// The changes reported now, without those of other tests' watches.
std::vector<Change> Changes(int id, bool again = true)
{
    std::vector<Change> all, mine;
    if (again) watch_again();
    watch_changes(Note, &all);
    for (const auto &c : all)
        if (std::get<1>(c) == id || std::get<0>(c) == K::all) mine.push_back(c);
    return mine;
}

class Watch : public ::testing::Test {
protected:
    std::string dir;
    int id = -1;
    void SetUp() override
    {
        char t[] = "/tmp/msgsweep-watch.XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
        id = watch_dir(dir.c_str());
        ASSERT_GE(id, 0);
        EXPECT_EQ(watch_dir((dir + "/.").c_str()), id) << "one directory, one id";
        ASSERT_EQ(Changes(id), std::vector<Change>{});
    }
    void TearDown() override
    {
        watch_drop(id);
        Changes(id);
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    void Touch(const char *name) { std::ofstream(dir + "/" + name) << "x"; }
};

TEST_F(Watch, EachChangeWithItsName)
{
    Touch("rarudu.exe");
    ASSERT_EQ(rename((dir + "/rarudu.exe").c_str(), (dir + "/Rarudu.Exe").c_str()), 0);
    ASSERT_EQ(unlink((dir + "/Rarudu.Exe").c_str()), 0);
    std::vector<Change> want = {{K::entry, id, "rarudu.exe"}, {K::entry, id, "rarudu.exe"},
                                {K::entry, id, "Rarudu.Exe"}, {K::entry, id, "Rarudu.Exe"}};
    EXPECT_EQ(Changes(id), want);
    EXPECT_EQ(Changes(id), std::vector<Change>{}) << "each change reported once";
}

TEST_F(Watch, DirectoryGoneAndWatchStopped)
{
    ASSERT_EQ(rmdir(dir.c_str()), 0);
    std::vector<Change> want = {{K::gone, id, ""}, {K::ended, id, ""}};
    EXPECT_EQ(Changes(id), want);
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    int again = watch_dir(dir.c_str());
    ASSERT_GE(again, 0);
    EXPECT_NE(again, id) << "a new directory, a new id";
    watch_drop(again);
    want = {{K::ended, again, ""}};
    EXPECT_EQ(Changes(again), want);
}

TEST_F(Watch, HeldAnswerGivesWayAfterAMoment)
{
    Touch("rarudu.exe");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<Change> want = {{K::entry, id, "rarudu.exe"}};
    EXPECT_EQ(Changes(id, false), want);
}

TEST_F(Watch, NothingChangedNothingReported)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(Changes(id, false), std::vector<Change>{});
    EXPECT_EQ(Changes(id), std::vector<Change>{});
}

}  // namespace

// Only directories on file systems known to be local are watched: a pseudo file system
// (procfs, sysfs) is not, as a network one is not, while the test's own directory is.
TEST_F(Watch, OnlyKnownLocalFileSystems)
{
    EXPECT_EQ(watch_dir("/proc"), -1);
    EXPECT_EQ(watch_dir("/proc/self"), -1);
    EXPECT_EQ(watch_dir("/sys"), -1);
    EXPECT_EQ(watch_dir(dir.c_str()), id);
}
