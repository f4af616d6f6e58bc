// SPDX-License-Identifier: MIT
// Starting a program by clone3 with CLONE_VM | CLONE_VFORK | CLONE_CLEAR_SIGHAND: the kernel
// gives the child every handler back at SIG_DFL (an ignored signal stays ignored), so no
// handler of the parent's can run in it and the parent need not block signals around the
// start. The child runs on a stack of its own in the parent's memory until its exec.
// Where clone3 or its flag is refused (kernels before 5.5, sandboxes that filter clone3,
// valgrind) the start falls back to vfork for the rest of the run.
#include <linux/sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "clone3.h"
#include "osspawn.h"

namespace {

// What the child needs, and the word that carries a failed exec's errno back.
struct job {
    const char *path;
    char *const *argv;
    char *const *envp;
    int err;
};

// The child's stack. The parent waits while the child uses it (CLONE_VFORK), and there is
// one child at a time.
constexpr size_t child_stack_size = 32768;
alignas(64) char child_stack[child_stack_size];

bool refused;  // clone3 was refused once: vfork from now on

// The child: the handlers are at their defaults already; it only unblocks every signal.
[[noreturn]] void run_child(void *arg)
{
    job *j = static_cast<job *>(arg);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(j->path, j->argv, j->envp);
    j->err = errno;
    _exit(127);
}

}  // namespace

int posix::start_child(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                       const int *handled, int nhandled)
{
    if (refused) return start_by_vfork(pid, path, argv, envp, handled, nhandled);
    job j = {path, argv, envp, 0};
    struct clone_args args = {};
    args.flags = CLONE_VM | CLONE_VFORK | CLONE_CLEAR_SIGHAND;
    args.exit_signal = SIGCHLD;
    args.stack = (unsigned long)child_stack;
    args.stack_size = child_stack_size;
    long p = msgsweep_clone3(&args, CLONE_ARGS_SIZE_VER0, run_child, &j);
    if (p < 0) {
        int rc = (int)-p;
        // Not this kernel's (ENOSYS, or EINVAL and E2BIG for the flag or the size) or
        // filtered out (ENOSYS or EPERM): the same start by vfork.
        if (rc == ENOSYS || rc == EINVAL || rc == E2BIG || rc == EPERM) {
            refused = true;
            return start_by_vfork(pid, path, argv, envp, handled, nhandled);
        }
        return rc;
    }
    return finish_start((pid_t)p, j.err, pid);
}
