// SPDX-License-Identifier: MIT
// Starting a program as a child process, as cheaply as the host allows: one call, with a
// backend per host (clone3 on Linux, vfork where the host has it, posix_spawn elsewhere).
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

// Starts the program at path with argv and envp and does not wait for it. The child gets
// standard input, output and error and every other descriptor not marked close-on-exec,
// and no signal blocked. handled lists the signals the caller has given a handler (nhandled
// of them): the child gets them at SIG_DFL. Every other signal keeps its disposition, so a
// signal the caller was started with ignored stays ignored for the child. No handler of
// the caller's ever runs in the child, even for a signal that arrives during the start.
// Returns 0 with *pid set, or the errno of the failed start: ENOENT, EACCES, ENOEXEC,
// E2BIG and so on, as execve reports them; *pid is left alone and no child is left
// behind then.
namespace posix {

int start_child(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                const int *handled, int nhandled);

// The same by vfork and execve: the start of hosts that have vfork, and the fallback of
// the clone3 start where the kernel or a sandbox refuses clone3.
int start_by_vfork(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                   const int *handled, int nhandled);

// The end of a start by vfork or clone3, given the child (or -1) and the errno its exec
// reported (0: it is running the program): a child whose exec failed has ended by
// _exit(127) and is reaped here, so that none is left behind; *pid is set only on success.
inline int finish_start(pid_t child, int err, pid_t *pid)
{
    if (child > 0 && err != 0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (err == 0) *pid = child;
    return err;
}

}  // namespace posix
