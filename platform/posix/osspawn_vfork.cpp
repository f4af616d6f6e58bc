// SPDX-License-Identifier: MIT
// Starting a program by vfork and execve. Until its exec the child runs in the parent's
// memory and on its stack, so it makes only async-signal-safe calls, changes nothing of the
// parent's but the one word that carries a failed exec's errno back, and runs with every
// signal blocked until its own dispositions are safe.
#include <unistd.h>

#include <cerrno>

#include "osspawn.h"

// The child's side, in a frame of its own below start_by_vfork's, so its locals stay as
// they were when the parent resumes.
[[noreturn]] __attribute__((noinline)) static void run_child(const char *path, char *const argv[],
                                                             char *const envp[],
                                                             const int *handled, int nhandled,
                                                             volatile int *err)
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < nhandled; i++) sigaction(handled[i], &sa, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, argv, envp);
    *err = errno;
    _exit(127);
}

int posix::start_by_vfork(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                          const int *handled, int nhandled)
{
    // Blocked from before the child exists until its dispositions are reset: a handler of
    // the sweep's must never run in the child, which shares the sweep's memory.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &old);
    volatile int err = 0;
    pid_t p = vfork();
    if (p == 0) run_child(path, argv, envp, handled, nhandled, &err);
    int rc = p < 0 ? errno : err;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return finish_start(p, rc, pid);
}
