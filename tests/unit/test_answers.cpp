// SPDX-License-Identifier: MIT
// The kept find-first answers over a fake host tree and a fake change watch: what is kept,
// what is asked of the host again, and when the answers are dropped.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>

#include "hosttree.h"
#include "searchcache.h"

using R = dos::map_result;

namespace {

const dos::drive_map whole = dos::whole_tree_as_c();

// The host tree (counting the questions asked of it), and a change watch over it that gives
// each directory an id, as the host does, and hands over the changes a test queues.
struct Tree : HostTree {
    std::set<std::string> unwatched;  // directories whose changes would go unreported
    std::map<std::string, int> ids;   // the directories watched
    int next_id = 1;
    std::deque<std::pair<dos::watch_event, std::string>> queued;
    std::set<int> stopped;            // ids unwatched
    std::map<std::string, unsigned> mode;  // a directory's mode, as its identity shows it
    unsigned long long generation = 0;     // changed: every directory is another one
    int identities = 0;                    // identities asked
    std::set<std::string> links;           // the paths that are symbolic links
};

Tree *tree;

// One directory however it is spelled: "/a/" and "/a" are one.
std::string Dir(std::string d)
{
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

int Watch(const char *dir)
{
    std::string d = Dir(dir);
    if (tree->unwatched.count(d)) return -1;
    auto [at, added] = tree->ids.emplace(d, tree->next_id);
    if (added) tree->next_id++;
    return at->second;
}

void Changes(void (*report)(const dos::watch_event &, void *), void *arg)
{
    while (!tree->queued.empty()) {
        auto [e, name] = tree->queued.front();
        tree->queued.pop_front();
        e.name = name.c_str();
        report(e, arg);
    }
}

// A watch stopped ends with a last event, as inotify's does (IN_IGNORED).
void Unwatch(int id)
{
    tree->stopped.insert(id);
    for (auto i = tree->ids.begin(); i != tree->ids.end(); ++i)
        if (i->second == id) {
            tree->ids.erase(i);
            break;
        }
    tree->queued.push_back({{dos::watch_event::ended, id, nullptr}, ""});
}

// The identity of a directory of the tree: its name stands for which directory it is, and
// its mode for its permissions.
bool Identity(const char *dir, dos::dir_identity *id)
{
    std::string d = dir;
    if (!tree->entries.count(d) && d != "/" && d != ".") return false;
    tree->identities++;
    *id = {std::hash<std::string>{}(d) + tree->generation, 0, tree->mode[d], 0, 0};
    return true;
}

bool Linked(const char *path) { return tree->links.count(path) > 0; }

const dos::change_watch watch{Watch, Changes, Unwatch, Identity, Linked};

class Answers : public ::testing::Test {
protected:
    Tree t;
    const dos::host_dir dir = t.dir();
    void SetUp() override
    {
        tree = &t;
        t.entries = {"/bin",  "/bin/ls",      "/tools", "/tools/Rarudu.Exe",
                     "/a",    "/a/rarudu.exe", "/b"};
        dos::forget_answers(watch);  // the watches of the test before
        t.queued.clear();
        t.stopped.clear();
    }
    unsigned char *note = nullptr;
    std::string Look(const char *name, R want, size_t size = 256, size_t hostlen = 0)
    {
        char host[256] = "unchanged";
        EXPECT_EQ(dos::look_up(name, hostlen, whole, host, size, dir, watch, &note), want) << name;
        return host;
    }
    // Queues a change in the watched directory d (an id not in use when d is not watched).
    void Queue(dos::watch_event::kind_t kind, const std::string &d, const std::string &name = "")
    {
        int id = t.ids.count(d) ? t.ids[d] : 999;
        t.queued.push_back({{kind, id, nullptr}, name});
    }
};

// Changes no event reports are caught at each use of an answer drawn through a link: the
// place it was drawn from (the directory that holds the file found, or the last one that
// exists on the way) is looked at, and another identity or mode makes every answer anew.
// An answer drawn through no link, from the host's root, is not looked at: events cover it.
TEST_F(Answers, APlaceWithAnotherIdentityIsAskedAnew)
{
    EXPECT_EQ(Look("\\A\\RARUDU.EXE", R::found), "/a/rarudu.exe");
    int none = t.identities;
    EXPECT_EQ(Look("\\A\\RARUDU.EXE", R::found), "/a/rarudu.exe");
    EXPECT_EQ(t.identities, none);
    t.links = {"/tools", "/b"};
    EXPECT_EQ(Look("\\TOOLS\\RARUDU.EXE", R::found), "/tools/Rarudu.Exe");
    EXPECT_EQ(Look("\\B\\RARUDU.EXE", R::absent), "/b");
    int first = t.asked();
    int looked = t.identities;
    EXPECT_EQ(Look("\\TOOLS\\RARUDU.EXE", R::found), "/tools/Rarudu.Exe");
    EXPECT_EQ(t.asked(), first);  // kept: one look at /tools, no question
    EXPECT_EQ(t.identities, looked + 1);

    // /tools with another mode (made unsearchable, say): asked anew.
    t.mode["/tools"] = 01;
    EXPECT_EQ(Look("\\TOOLS\\RARUDU.EXE", R::found), "/tools/Rarudu.Exe");
    EXPECT_GT(t.asked(), first);

    // Every directory another one (a parent renamed, a link's target switched), with the
    // program now in /b: the absent answer for /b is asked anew too.
    first = t.asked();
    t.entries.insert("/b/rarudu.exe");
    t.generation++;
    EXPECT_EQ(Look("\\B\\RARUDU.EXE", R::found), "/b/rarudu.exe");
    EXPECT_GT(t.asked(), first);
    first = t.asked();
    EXPECT_EQ(Look("\\B\\RARUDU.EXE", R::found), "/b/rarudu.exe");
    EXPECT_EQ(t.asked(), first);
    EXPECT_NE(note, nullptr);  // kept, with its room for the caller's facts
}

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
    int first = t.asked();
    EXPECT_GT(first, 0);
    const int orders[][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {3, 2, 1, 0}, {2, 2, 0, 3}, {1, 3, 0, 2}};
    for (const auto &order : orders)
        for (int i : order) {
            std::string h = Look(qs[i].first, qs[i].second.first);
            if (qs[i].second.second) {
                EXPECT_EQ(h, qs[i].second.second) << qs[i].first;
            }
        }
    EXPECT_EQ(t.asked(), first);
}

// A change drops every answer and stops every watch: the host is asked again, and its new
// answer is given.
TEST_F(Answers, ChangeDropsTheAnswers)
{
    Look("\\B\\RARUDU.EXE", R::absent);
    Look("\\A\\RARUDU.EXE", R::found);
    int first = t.asked();
    t.entries.insert("/b/RARUDU.EXE");
    Look("\\B\\RARUDU.EXE", R::absent);  // unreported: the kept answer
    EXPECT_EQ(t.asked(), first);
    std::set<int> watched;
    for (const auto &[d, id] : t.ids) watched.insert(id);
    Queue(dos::watch_event::entry, "/b", "RARUDU.EXE");
    EXPECT_EQ(Look("\\B\\RARUDU.EXE", R::found), "/b/RARUDU.EXE");
    EXPECT_GT(t.asked(), first);
    EXPECT_EQ(t.stopped, watched);
    first = t.asked();
    EXPECT_EQ(Look("\\A\\RARUDU.EXE", R::found), "/a/rarudu.exe");
    EXPECT_GT(t.asked(), first) << "every answer dropped, not only the changed one";
}

// Which changes drop the answers of a search like the sweep's (the working directory and
// PATH directories in host form, one place in DOS form, board and working directory under a
// busy /tmp): only those that can alter one. In an ancestor, an entry named like the next
// component of a path looked up (in any case, as names are matched); in a place searched,
// one named like the program; a watched directory gone or no longer watched; anything the
// host cannot narrow down. Changes in watches no longer in use (one stopped when the
// answers were last dropped ends with a last event of its own) drop nothing.
TEST_F(Answers, WhichChangesDropTheAnswers)
{
    using K = dos::watch_event;
    t.entries = {"/tmp",   "/tmp/work",         "/tmp/bin", "/tmp/bin/rarudu.exe",
                 "/tools", "/tools/Rarudu.Exe", "/srv"};
    const struct {
        const char *name;
        size_t hostlen;
    } search[] = {
        {"/tmp/work\\RARUDU.EXE", 9}, {"/tmp/bin\\RARUDU.EXE", 8}, {"\\TOOLS\\RARUDU.EXE", 0}};
    const struct {
        K::kind_t kind;
        const char *dir;
        const char *name;
        bool drops;
    } cases[] = {
        {K::entry, "/", "busy.1", false},
        {K::entry, "/", "srv", false},
        {K::entry, "/", "tmp", true},
        {K::entry, "/", "TMP", true},
        {K::entry, "/", "Tools", true},
        {K::entry, "/tmp", "busy.Xa81qZ", false},
        {K::entry, "/tmp", "workshop", false},
        {K::entry, "/tmp", "work", true},
        {K::entry, "/tmp", "BIN", true},
        {K::entry, "/tmp/work", "AREA.MSG", false},
        {K::entry, "/tmp/work", "rarudu.exe", true},
        {K::entry, "/tmp/work", "RARUDU.EXE", true},
        {K::entry, "/tmp/bin", "Rarudu.exe", true},
        {K::entry, "/tmp/bin", "rarudu.ex", false},
        {K::entry, "/tmp/bin", "rarudu.exe.new", false},
        {K::entry, "/tools", "rarudu.exe", true},
        {K::entry, "/tools", "tools", false},
        {K::entry, "/", "rarudu.exe", false},
        {K::entry, "/tmp/bin", "work", false},
        {K::gone, "/tmp/bin", "", true},
        {K::gone, "/", "", true},
        {K::ended, "/tmp/work", "", true},
        {K::all, "/tmp", "", true},
        {K::entry, "/elsewhere", "rarudu.exe", false},
        {K::gone, "/elsewhere", "", false},
        {K::ended, "/elsewhere", "", false},
    };
    auto sweep_search = [&] {
        int before = t.asked();
        Look(search[0].name, R::absent, 256, search[0].hostlen);
        EXPECT_EQ(Look(search[1].name, R::found, 256, search[1].hostlen), "/tmp/bin/rarudu.exe");
        EXPECT_EQ(Look(search[2].name, R::found, 256, search[2].hostlen), "/tools/Rarudu.Exe");
        return t.asked() - before;
    };
    for (const auto &c : cases) {
        dos::forget_answers(watch);
        int fresh = sweep_search();
        ASSERT_GT(fresh, 0);
        ASSERT_EQ(sweep_search(), 0) << "kept";
        std::set<int> watched;
        for (const auto &[d, id] : t.ids) watched.insert(id);
        t.stopped.clear();
        Queue(c.kind, c.dir, c.name);
        int again = sweep_search();
        static const char *const kinds[] = {"entry", "gone", "ended", "all"};
        SCOPED_TRACE(::testing::Message() << kinds[c.kind] << " in " << c.dir << ": " << c.name);
        if (c.drops) {
            EXPECT_EQ(again, fresh) << "every answer asked again";
            EXPECT_EQ(t.stopped, watched) << "every watch stopped";
        } else {
            EXPECT_EQ(again, 0) << "answers kept";
            EXPECT_TRUE(t.stopped.empty());
        }
        EXPECT_EQ(sweep_search(), 0) << "kept again after the change was read";
    }
}

// An answer from an unwatched directory is not kept; one too long for the caller's buffer is
// not cut short but made again, as the host's mapping makes it.
TEST_F(Answers, UnwatchedNotKeptAndTooLongNotCut)
{
    t.unwatched = {"/a"};
    Look("\\A\\RARUDU.EXE", R::found);
    int first = t.asked();
    Look("\\A\\RARUDU.EXE", R::found);
    EXPECT_GT(t.asked(), first);

    EXPECT_EQ(Look("\\TOOLS\\RARUDU.EXE", R::found), "/tools/Rarudu.Exe");
    char small[8] = "xxxxxxx";
    R fresh = dos::map_name("\\TOOLS\\RARUDU.EXE", 0, whole, small, sizeof small, dir);
    EXPECT_EQ(fresh, R::absent);  // it does not fit
    std::string made = small;
    memcpy(small, "xxxxxxx", 8);
    EXPECT_EQ(dos::look_up("\\TOOLS\\RARUDU.EXE", 0, whole, small, sizeof small, dir, watch, &note), fresh);
    EXPECT_EQ(std::string(small), made);
    EXPECT_EQ(Look("\\TOOLS\\RARUDU.EXE", R::found), "/tools/Rarudu.Exe");

    // A name looked for that is too long to be noted: its changes could not be told, so
    // the answer is not kept.
    std::string longdir = "/" + std::string(300, 'd');
    t.entries.insert(longdir);
    t.entries.insert(longdir + "/rarudu.exe");
    std::string name = longdir + "\\RARUDU.EXE";
    char host[512];
    EXPECT_EQ(dos::look_up(name.c_str(), longdir.size(), whole, host, sizeof host, dir, watch, &note), R::found);
    first = t.asked();
    EXPECT_EQ(dos::look_up(name.c_str(), longdir.size(), whole, host, sizeof host, dir, watch, &note), R::found);
    EXPECT_EQ(std::string(host), longdir + "/rarudu.exe");
    EXPECT_GT(t.asked(), first);
}

}  // namespace
