// SPDX-License-Identifier: MIT
// The clone3 start where a kernel or sandbox refuses one of the calls it may use: a seccomp
// filter in a process of the test's own makes clone3, or vfork, fail as such hosts do.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "osspawn.h"

namespace {

// In a process of its own, makes the system call nr fail with err (a seccomp filter, as a
// sandbox sets one up), then starts the probe twice and ends with 0 when both starts
// succeeded and the probe ended well each time, else with a code that tells which failed.
constexpr int no_filter = 90;  // this host lets no process filter its system calls

int StartsWithCallRefused(long nr, int err, const char *report)
{
    pid_t tester = fork();
    if (tester != 0) {
        int status = -1;
        waitpid(tester, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (unsigned)nr, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned)err),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog prog = {sizeof code / sizeof code[0], code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
        _exit(no_filter);
    char *const argv[] = {(char *)"rarudu.exe", (char *)report, nullptr};
    char *const envp[] = {nullptr};
    const int handled[] = {SIGUSR1};
    for (int round = 1; round <= 2; round++) {
        pid_t pid = -1;
        int rc = posix::start_child(&pid, SPAWNPROBE, argv, envp, handled, 1);
        if (rc != 0) _exit(10 * round + 1);
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            _exit(10 * round + 2);
    }
    _exit(0);
}

// A kernel or sandbox that refuses clone3 gets the vfork start, at once and for the rest of
// the run; where vfork is the one refused, the start still works, so clone3 is what it uses.
TEST(Clone3Start, RefusedFallsBackToVforkAndVforkIsNotNeeded)
{
    char t[] = "/tmp/msgsweep-clone3.XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    std::string report = std::string(t) + "/report";
    int r = StartsWithCallRefused(SYS_clone3, ENOSYS, report.c_str());
    if (r != no_filter) {
        EXPECT_EQ(r, 0) << "clone3: ENOSYS";
        EXPECT_EQ(StartsWithCallRefused(SYS_clone3, EPERM, report.c_str()), 0) << "clone3: EPERM";
        // Only where this host lets clone3 through (a container may refuse it already): a
        // clone3 with too small a size is EINVAL there, ENOSYS or EPERM where it is refused.
        errno = 0;
        long probe = syscall(SYS_clone3, nullptr, 0);
        if (probe < 0 && errno == EINVAL) {
            EXPECT_EQ(StartsWithCallRefused(SYS_vfork, EPERM, report.c_str()), 0) << "vfork: EPERM";
        }
    }
    unlink(report.c_str());
    rmdir(t);
    if (r == no_filter) GTEST_SKIP() << "no seccomp filter can be set here";
}

}  // namespace
