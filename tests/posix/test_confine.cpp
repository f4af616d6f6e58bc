// SPDX-License-Identifier: MIT
// The emulator's confinement applied to a child of the test: what the plan allows it can
// do, and a socket, a file outside the plan, the controlling terminal, a terminal's device
// and terminal input injection it cannot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "../../dosrun/posix/confine.h"

#if __has_include(<seccomp.h>)
#include <seccomp.h>
#define HAVE_SECCOMP_HEADER 1
#endif

namespace {

namespace cf = posix::confine;

std::string temp_dir()
{
    char t[] = "/tmp/confine-test.XXXXXX";
    return mkdtemp(t) ? t : "";
}

// What the confined child could do, one line each: "name ok" or "name errno".
TEST(Confine, OnlyWhatThePlanAllows)
{
    cf::result probe{};
    if (!cf::check(&probe)) GTEST_SKIP() << "this host cannot confine: " << probe.why;
    std::string inside = temp_dir(), outside = temp_dir();
    ASSERT_FALSE(inside.empty() || outside.empty());
    std::string secret = outside + "/secret";
    int f = open(secret.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(f, 0);
    close(f);
    // A terminal of this user, its two ends open before the child is confined, and its name.
    int master = -1, slave = -1;
    char tty[64] = "";
    ASSERT_EQ(openpty(&master, &slave, tty, nullptr, nullptr), 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        cf::plan p{};
        cf::add_runtime(p);
        cf::add(p.write, inside.c_str());
        cf::result r{};
        if (!cf::apply(p, &r)) {
            dprintf(report[1], "apply %s\n", r.why);
            _exit(1);
        }
        auto say = [&](const char *what, bool ok) {
            dprintf(report[1], "%s %s\n", what, ok ? "ok" : strerrorname_np(errno));
        };
        int fd = open((inside + "/new").c_str(), O_RDWR | O_CREAT, 0600);
        say("write-inside", fd >= 0);
        fd = open(secret.c_str(), O_RDONLY);
        say("read-outside", fd >= 0);
        fd = open("/etc/passwd", O_RDONLY);
        say("read-etc", fd >= 0);
        fd = open("/dev/null", O_RDWR);
        say("devnull", fd >= 0);
        fd = open("/dev/tty", O_RDWR);
        say("dev-tty", fd >= 0);
        fd = open(tty, O_RDWR);
        say("pty", fd >= 0);
        fd = open("/dev/ptmx", O_RDWR);
        say("ptmx", fd >= 0);
        say("inet", socket(AF_INET, SOCK_STREAM, 0) >= 0);
        say("udp6", socket(AF_INET6, SOCK_DGRAM, 0) >= 0);
        say("unix", socket(AF_UNIX, SOCK_STREAM, 0) >= 0);
        char c = 'x';
        say("tiocsti", ioctl(slave, TIOCSTI, &c) == 0);
        // The request's high bits set: the filter looks at the low 32 only, as the kernel.
        say("tiocsti-high", syscall(SYS_ioctl, slave, 0x100000000ul | TIOCSTI, &c) == 0);
        _exit(0);
    }
    close(report[1]);
    std::string got;
    char buf[512];
    ssize_t n;
    while ((n = read(report[0], buf, sizeof buf)) > 0) got.append(buf, (size_t)n);
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    close(slave);
    EXPECT_EQ(got, "write-inside ok\n"
                   "read-outside EACCES\n"
                   "read-etc EACCES\n"
                   "devnull ok\n"
                   "dev-tty EACCES\n"
                   "pty EACCES\n"
                   "ptmx EACCES\n"
                   "inet EPERM\n"
                   "udp6 EPERM\n"
                   "unix EPERM\n"
                   "tiocsti EPERM\n"
                   "tiocsti-high EPERM\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string rm = "rm -rf " + inside + " " + outside;
    EXPECT_EQ(system(rm.c_str()), 0);
}

// The report of what took effect: the files always, with the kernel's ABI.
TEST(Confine, CheckNamesTheMechanisms)
{
    cf::result r{};
    if (!cf::check(&r)) {
        EXPECT_NE(r.why[0], 0);
        GTEST_SKIP() << r.why;
    }
    EXPECT_GE(r.abi, 1);
    EXPECT_TRUE(r.applied & cf::landlock_files);
    EXPECT_TRUE(r.applied & cf::seccomp_filter);
    EXPECT_EQ((r.applied & cf::landlock_net) != 0, r.abi >= 4);
}

#ifdef HAVE_SECCOMP_HEADER
// A host without Landlock (here: its calls made to fail as an old kernel's would): check and
// apply refuse, and say what is missing.
TEST(Confine, AHostWithoutLandlockIsNamed)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
        if (!ctx || seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_create_ruleset), 0) ||
            seccomp_load(ctx))
            _exit(2);
        cf::result r{};
        bool checked = cf::check(&r);
        cf::plan p{};
        cf::add_runtime(p);
        cf::result a{};
        bool applied = cf::apply(p, &a);
        dprintf(report[1], "%d %d %s|%s", checked, applied, r.why, a.why);
        _exit(0);
    }
    close(report[1]);
    char buf[600] = "";
    ssize_t n = read(report[0], buf, sizeof buf - 1);
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    buf[n > 0 ? n : 0] = 0;
    EXPECT_STREQ(buf, "0 0 this host's kernel has no Landlock (Linux 5.13 or later)|this host's kernel "
                      "has no Landlock (Linux 5.13 or later)");
}
#endif

}  // namespace
