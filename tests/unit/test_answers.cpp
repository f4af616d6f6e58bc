// SPDX-License-Identifier: MIT
// The kept find-first answers over a fake host tree and a fake change watch: what is kept,
// what is asked of the host again, and when the answers are dropped.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "answers.h"

using dos::answer;
using R = dos::map_result;

namespace {

const dos::drive_map whole = dos::whole_tree_as_c();

// A tree of host paths (directories are the prefixes given), counting the questions asked.
struct Tree {
    std::set<std::string> entries;
    std::set<std::string> unwatched;  // directories whose changes would go unreported
    int asked = 0;
    bool change = false;  // the watch reports a change
    int resets = 0;
};

Tree *tree;

answer Exists(const char *host, void *)
{
    tree->asked++;
    std::string h = host;
    return h == "/" || tree->entries.count(h) ? answer::yes : answer::no;
}

answer List(const char *host, void (*fn)(const char *, void *), void *arg, void *)
{
    tree->asked++;
    std::string prefix = std::string(host) == "/" ? "/" : std::string(host) + "/";
    for (const auto &e : tree->entries)
        if (e.compare(0, prefix.size(), prefix) == 0 &&
            e.find('/', prefix.size()) == std::string::npos)
            fn(e.c_str() + prefix.size(), arg);
    return answer::yes;
}

bool Watch(const char *dir) { return !tree->unwatched.count(dir); }
bool Changed() { return tree->change; }
void Reset()
{
    tree->resets++;
    tree->change = false;
}

const dos::host_dir dir{Exists, List, nullptr};
const dos::change_watch watch{Watch, Changed, Reset};

class Answers : public ::testing::Test {
protected:
    Tree t;
    void SetUp() override
    {
        tree = &t;
        t.entries = {"/bin",  "/bin/ls",      "/tools", "/tools/Rarudu.Exe",
                     "/a",    "/a/rarudu.exe", "/b"};
        dos::forget_answers(watch);
        t.resets = 0;
    }
    std::string Look(const char *name, R want, size_t size = 256)
    {
        char host[256] = "unchanged";
        EXPECT_EQ(dos::look_up(name, 0, whole, host, size, dir, watch), want) << name;
        return host;
    }
};

// The questions of one search, asked again and again in the same order and out of it, are
// answered alike and only the first time by the host.
TEST_F(Answers, KeptAnswersAreTheHostsInAnyOrder)
{
    const std::pair<const char *, std::pair<R, const char *>> qs[] = {
        {"\\BIN\\RARUDU.EXE", {R::absent, nullptr}},
        {"\\B\\RARUDU.EXE", {R::absent, nullptr}},
        {"\\TOOLS\\RARUDU.EXE", {R::found, "/tools/Rarudu.Exe"}},
        {"\\A\\RARUDU.EXE", {R::found, "/a/rarudu.exe"}},
    };
    for (const auto &q : qs) {
        std::string h = Look(q.first, q.second.first);
        if (q.second.second) {
            EXPECT_EQ(h, q.second.second);
        }
    }
    int first = t.asked;
    EXPECT_GT(first, 0);
    const int orders[][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {3, 2, 1, 0}, {2, 2, 0, 3}, {1, 3, 0, 2}};
    for (const auto &order : orders)
        for (int i : order) {
            std::string h = Look(qs[i].first, qs[i].second.first);
            if (qs[i].second.second) {
                EXPECT_EQ(h, qs[i].second.second) << qs[i].first;
            }
        }
    EXPECT_EQ(t.asked, first);
}

// A change drops every answer: the host is asked again, and its new answer is given.
TEST_F(Answers, ChangeDropsTheAnswers)
{
    Look("\\B\\RARUDU.EXE", R::absent);
    int first = t.asked;
    t.entries.insert("/b/RARUDU.EXE");
    Look("\\B\\RARUDU.EXE", R::absent);  // unreported: the kept answer
    EXPECT_EQ(t.asked, first);
    t.change = true;
    EXPECT_EQ(Look("\\B\\RARUDU.EXE", R::found), "/b/RARUDU.EXE");
    EXPECT_GT(t.asked, first);
    EXPECT_EQ(t.resets, 1);
}

// An answer from an unwatched directory is not kept; one too long for the caller's buffer is
// not cut short but made again, as the host's mapping makes it.
TEST_F(Answers, UnwatchedNotKeptAndTooLongNotCut)
{
    t.unwatched = {"/a"};
    Look("\\A\\RARUDU.EXE", R::found);
    int first = t.asked;
    Look("\\A\\RARUDU.EXE", R::found);
    EXPECT_GT(t.asked, first);

    EXPECT_EQ(Look("\\TOOLS\\RARUDU.EXE", R::found), "/tools/Rarudu.Exe");
    char small[8] = "xxxxxxx";
    R fresh = dos::map_name("\\TOOLS\\RARUDU.EXE", 0, whole, small, sizeof small, dir);
    EXPECT_EQ(fresh, R::absent);  // it does not fit
    std::string made = small;
    memcpy(small, "xxxxxxx", 8);
    EXPECT_EQ(dos::look_up("\\TOOLS\\RARUDU.EXE", 0, whole, small, sizeof small, dir, watch), fresh);
    EXPECT_EQ(std::string(small), made);
    EXPECT_EQ(Look("\\TOOLS\\RARUDU.EXE", R::found), "/tools/Rarudu.Exe");
}

}  // namespace
