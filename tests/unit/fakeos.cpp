// The fake platform backend: every operating-system service answered from test data.
#include "fakeos.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "platform.h"

namespace fake {

std::map<std::string, std::string> env;
std::vector<std::string> environ_strings;
std::string pathlist;
std::map<std::string, std::string> files;
size_t read_chunk = 4096;
long fail_read_after = -1;
std::deque<int> keys;
bool hungup;
std::string curdir;
std::set<std::string> existing;
std::map<std::string, std::string> unsearchable;
long changed_after = -1;
int lock_answer = -1;
std::vector<std::pair<std::string, size_t>> opened;
std::vector<Exec> execs;
bool exec_fails;
int exec_signal;
bool exec_core;
std::vector<unsigned char> random_bytes;

// The contents and read position of each opened file. A handle is an index here, and entries stay
// until reset, so OSCHANGED still answers for a handle after OSCLOSE.
static std::vector<std::pair<std::string, size_t>> open_files;
static std::vector<char *> environ_ptrs;

// Has to run between tests, since the state is global. Clearing open_files makes handles start
// from 0 again.
void reset()
{
    env.clear();
    environ_strings.clear();
    pathlist.clear();
    files.clear();
    read_chunk = 4096;
    fail_read_after = -1;
    keys.clear();
    hungup = false;
    curdir.clear();
    existing.clear();
    unsearchable.clear();
    changed_after = -1;
    lock_answer = -1;
    opened.clear();
    execs.clear();
    exec_fails = false;
    exec_signal = 0;
    exec_core = false;
    random_bytes.clear();
    open_files.clear();
}

}  // namespace fake

using namespace fake;

const char *OSGETENV(const char *name)
{
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
}

// The pointers lead into environ_strings itself, so they hold only until that vector changes or
// the next call rebuilds the list.
char *const *OSENVIRON()
{
    environ_ptrs.clear();
    for (auto &s : environ_strings) environ_ptrs.push_back(s.data());
    environ_ptrs.push_back(nullptr);
    return environ_ptrs.data();
}

int OSPATHLIST(char *buf, size_t size)
{
    // The closing NUL needs room too: a list of 5 characters fits a size of 6 but not 5.
    if (pathlist.empty() || pathlist.size() >= size) {
        buf[0] = 0;
        return 0;
    }
    memcpy(buf, pathlist.c_str(), pathlist.size() + 1);
    return -1;
}

int64_t OSNOW() { return 655894800; }

void OSLOCAL(int64_t, OSDATE *d, OSTIME *t)
{
    *d = {1990, 14, 10};
    *t = {5, 9, 0, 0};
}

int OSOPEN(const char *dosname, size_t hostlen)
{
    opened.push_back({dosname, hostlen});
    auto it = files.find(dosname);
    if (it == files.end()) return -1;
    // The text is copied, so opening a name twice gives two independent positions, and later
    // changes to files do not reach an open handle.
    open_files.push_back({it->second, 0});
    return (int)open_files.size() - 1;
}

long OSREAD(int h, char *buf, size_t n)
{
    auto &[data, pos] = open_files.at((size_t)h);
    // Checked against the position before the read: with fail_read_after 10 and a 4096-byte chunk,
    // the first read may pass offset 10 and only the next one fails.
    if (fail_read_after >= 0 && pos >= (size_t)fail_read_after) return -1;
    // The position never passes the end, so the subtraction cannot wrap; at the end it gives 0,
    // which tells the caller the file is over.
    size_t k = std::min({n, read_chunk, data.size() - pos});
    memcpy(buf, data.data() + pos, k);
    pos += k;
    return (long)k;
}

int OSCHANGED(int h)
{
    return changed_after >= 0 && open_files.at((size_t)h).second >= (size_t)changed_after ? -1 : 0;
}

void OSCLOSE(int) {}

int OSFINDFIRST(const char *dosname, size_t, char *err, size_t errsize)
{
    auto it = unsearchable.find(dosname);
    snprintf(err, errsize, "%s", it == unsearchable.end() ? "" : it->second.c_str());
    return existing.count(dosname) ? -1 : 0;
}

int OSLOCK(const char *dosname, size_t hostlen, char *err, size_t errsize)
{
    // Goes into the same list as OSOPEN's names, so a test can check the order of locking and
    // opening.
    opened.push_back({dosname, hostlen});
    snprintf(err, errsize, "%s", lock_answer > 0 ? "cannot lock /x: Operation not supported" : "");
    return lock_answer;
}

void OSCONINIT() {}

int OSKBHIT()
{
    if (!keys.empty() && keys.front() == HANGUP) hungup = true;
    return !keys.empty() && keys.front() >= 0 ? -1 : 0;
}

int OSGETKEY()
{
    if (keys.empty()) return -1;
    int c = keys.front();
    if (c == HANGUP) hungup = true;
    // Negative markers stay at the front, so {'y', -1} gives 'y' and then -1 on every later call.
    if (c >= 0) keys.pop_front();
    return c < 0 ? -1 : c;
}

int OSHUNGUP() { return hungup ? -1 : 0; }

void OSEXIT(int status)
{
    fflush(stdout);
    // Throwing leaves the code under test at once, as a real exit would, and hands the status to
    // the test.
    throw ExitCalled{status};
}

int OSCURDRIVE() { return 2; }

int OSCURDIR(int drive, char *buf, size_t size)
{
    if (drive != 2 || curdir.size() >= size) return 0;
    memcpy(buf, curdir.c_str(), curdir.size() + 1);
    return -1;
}

int OSSTDOPEN(int *outclosed)
{
    *outclosed = 0;
    return -1;
}

int OSEXEC(const char *fullname, size_t hostlen, char *const argv[], char *const envp[],
           OSEND *end, char *err, size_t errsize)
{
    Exec e{fullname, hostlen, {}, {}};
    for (; *argv; argv++) e.argv.push_back(*argv);
    for (; *envp; envp++) e.envp.push_back(*envp);
    // Recorded before the failure check, so a refused start is listed too.
    execs.push_back(e);
    if (exec_fails) {
        snprintf(err, errsize, "cannot run %s: Permission denied", fullname);
        return 0;
    }
    end->signal = exec_signal;
    end->core = exec_core ? -1 : 0;
    end->interrupt = exec_signal == 2 || exec_signal == 3 ? -1 : 0;
    snprintf(end->what, sizeof end->what, "%s", exec_signal ? "Fake signal" : "");
    return -1;
}

int OSRANDOM(void *buf, size_t n)
{
    if (random_bytes.size() < n) return 0;
    memcpy(buf, random_bytes.data(), n);
    // Used bytes are dropped: {1, 2, 3, 4} read two at a time gives 1, 2 and then 3, 4, and a
    // third call fails.
    random_bytes.erase(random_bytes.begin(), random_bytes.begin() + (long)n);
    return -1;
}
