// SPDX-License-Identifier: MIT
// Starting a child program with the host's start function (not the fake backend): what the
// child receives (arguments, environment, signals, mask, descriptors) and the errno of a
// start that fails. Built once per start backend the host can use.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "osspawn.h"

namespace {

// What one run of the probe wrote to its report file, sorted by key in Run. args and env are
// vectors because the tests compare their order as well; the signal and descriptor numbers are
// sets, where order and repeats do not matter.
struct Report {
    std::vector<std::string> args, env;
    std::set<int> ign, blocked, fds;
};

// Only its address matters: it makes a signal's disposition differ from both SIG_DFL and SIG_IGN.
void Handler(int) {}

// The descriptors of this process that a child inherits.
std::set<int> Inheritable()
{
    std::set<int> fds;
    // A number that is not open makes fcntl return -1 and is skipped. Descriptors of 1024 and
    // above are not looked at.
    for (int fd = 0; fd < 1024; fd++) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) fds.insert(fd);
    }
    return fds;
}

std::set<int> Ignored()
{
    std::set<int> ign;
    // With a null new action, sigaction only reads the disposition. Numbers the host refuses are
    // skipped.
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction sa;
        if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) ign.insert(sig);
    }
    return ign;
}

class Spawn : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char t[] = "/tmp/msgsweep-spawn.XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
    }
    void TearDown() override { ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0); }

    void Write(const std::string &name, const char *text, mode_t mode)
    {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before chmod. chmod sets the mode exactly, whatever the umask took away at creation.
        std::ofstream(dir + "/" + name) << text;
        ASSERT_EQ(chmod((dir + "/" + name).c_str(), mode), 0);
    }

    // Starts the probe with the name argv0, telling the start which signals have a
    // handler, waits for its end, and reads what it reported.
    Report Run(const char *argv0, char *const envp[], const int *handled, int nhandled)
    {
        std::string out = dir + "/report";
        // The blank in the last argument shows that it arrives as one argument and is not divided
        // on the way.
        char *const argv[] = {(char *)argv0, (char *)out.c_str(), (char *)"two words", nullptr};
        pid_t pid = -1;
        Report r;
        int rc = posix::start_child(&pid, SPAWNPROBE, argv, envp, handled, nhandled);
        EXPECT_EQ(rc, 0) << strerror(rc);
        // Without a child there is nothing to wait for, and waitpid with pid still -1 would wait
        // for any child at all.
        if (rc != 0) return r;
        int status = 0;
        // The report is read only after the child has ended, when it is complete. This wait also
        // reaps the child, so that a later check for leftover children finds none.
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        std::ifstream in(out);
        std::string key, value;
        // The key ends at the first blank, ignore(1) drops that one blank, and the rest of the
        // line is the value: "arg two words" gives "arg" and "two words".
        while (in >> key && std::getline(in.ignore(1), value)) {
            if (key == "arg") r.args.push_back(value);
            if (key == "env") r.env.push_back(value);
            if (key == "ign") r.ign.insert(atoi(value.c_str()));
            if (key == "blocked") r.blocked.insert(atoi(value.c_str()));
            if (key == "fd") r.fds.insert(atoi(value.c_str()));
        }
        return r;
    }
};

TEST_F(Spawn, ChildGetsExactlyTheArgumentsAndEnvironment)
{
    char *const envp[] = {(char *)"VORIZA=/srv/bbs", (char *)"EMPTY=", (char *)"PATH=/x:/y",
                          nullptr};
    Report r = Run("rarudu.exe", envp, nullptr, 0);
    const std::vector<std::string> args = {"rarudu.exe", dir + "/report", "two words"};
    EXPECT_EQ(r.args, args);
    const std::vector<std::string> env = {"VORIZA=/srv/bbs", "EMPTY=", "PATH=/x:/y"};
    EXPECT_EQ(r.env, env);
}

// SIGUSR1 and SIGUSR2 have handlers, SIGHUP and SIGTERM are ignored (as when the sweep was
// started with them ignored); SIGINT and SIGUSR1 are blocked in the parent.
TEST_F(Spawn, HandledSignalsAtDefaultIgnoredStayIgnoredNoneBlocked)
{
    const int touched[] = {SIGUSR1, SIGUSR2, SIGHUP, SIGTERM};
    struct sigaction saved[4];
    for (int i = 0; i < 4; i++) sigaction(touched[i], nullptr, &saved[i]);
    // Taken before the dispositions change: what the test process already ignores must reach the
    // child as ignored too. The four touched signals are then replaced by what this test sets, so
    // a SIGUSR1 that was ignored at first is not expected.
    std::set<int> want = Ignored();
    for (int sig : touched) want.erase(sig);
    want.insert(SIGHUP);
    want.insert(SIGTERM);

    signal(SIGUSR1, Handler);
    signal(SIGUSR2, Handler);
    signal(SIGHUP, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    sigset_t blocked, before, after;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_SETMASK, &blocked, &before);
    // SIGHUP and SIGTERM are left out because they have no handler; naming only these two is what
    // lets the child keep the others ignored.
    const int handled[] = {SIGUSR1, SIGUSR2};

    Report r = Run("probe", nullptr, handled, 2);

    // Puts the old mask back and at the same time saves the mask as Run left it, for the
    // comparison below. Everything is restored before the first check, so a failure cannot leak
    // into other tests.
    sigprocmask(SIG_SETMASK, &before, &after);
    struct sigaction usr1, hup;
    sigaction(SIGUSR1, nullptr, &usr1);
    sigaction(SIGHUP, nullptr, &hup);
    for (int i = 0; i < 4; i++) sigaction(touched[i], &saved[i], nullptr);

    EXPECT_EQ(r.ign, want);
    // The message is evaluated only when the check fails, so begin() is never read from an empty
    // set.
    EXPECT_TRUE(r.blocked.empty()) << "first blocked: " << *r.blocked.begin();
    // The parent's own mask and dispositions are as they were.
    for (int sig = 1; sig < NSIG; sig++)
        EXPECT_EQ(sigismember(&after, sig), sigismember(&blocked, sig)) << "signal " << sig;
    EXPECT_EQ(usr1.sa_handler, Handler);
    EXPECT_EQ(hup.sa_handler, SIG_IGN);
}

TEST_F(Spawn, ChildInheritsNoDescriptorOfTheStart)
{
    // Open in the parent during the start but marked close-on-exec, so it is not in want, and a
    // child that reports it fails the test.
    int hidden = open(dir.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(hidden, 0);
    std::set<int> want = Inheritable();
    Report r = Run("probe", nullptr, nullptr, 0);
    close(hidden);
    EXPECT_EQ(r.fds, want);
    // Equal sets alone would also pass with the standard streams closed on both sides.
    EXPECT_TRUE(r.fds.count(0) && r.fds.count(1) && r.fds.count(2));
}

TEST_F(Spawn, FailedStartReportsTheReasonAndLeavesNoChild)
{
    Write("plain", "not a program\n", 0644);
    Write("garbage", "not a program\n", 0755);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    // Linux limits a single argument string to 32 pages, 131072 bytes with 4 KiB pages, so 200000
    // characters give E2BIG even though the program itself can be started.
    std::string huge(200000, 'x');
    struct Case {
        std::string path;
        const char *arg;
        int err;
    };
    const Case cases[] = {
        {dir + "/missing", "a", ENOENT},
        {dir + "/missing/deeper", "a", ENOENT},
        {dir + "/plain", "a", EACCES},
        {dir + "/sub", "a", EACCES},
        {dir + "/garbage", "a", ENOEXEC},
        {SPAWNPROBE, huge.c_str(), E2BIG},
    };
    const int handled[] = {SIGINT};
    for (const Case &c : cases) {
        char *const argv[] = {(char *)"rarudu.exe", (char *)c.arg, nullptr};
        char *const envp[] = {nullptr};
        // A value no start would store, so the check below shows that a failed start leaves pid
        // untouched.
        pid_t pid = -7;
        EXPECT_EQ(posix::start_child(&pid, c.path.c_str(), argv, envp, handled, 1), c.err) << c.path;
        EXPECT_EQ(pid, -7) << c.path;
        errno = 0;
        // waitpid would return 0 for a child still running and its pid for one that has ended;
        // only -1 with ECHILD means that there is no child.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << c.path << ": a child was left";
        EXPECT_EQ(errno, ECHILD) << c.path;
    }
}

}  // namespace
