// SPDX-License-Identifier: MIT
// Starting a program as a child process, as cheaply as the host allows: one call, with a
// backend per host (vfork where the host has it, posix_spawn elsewhere).
#pragma once

#include <signal.h>
#include <sys/types.h>

// Starts the program at path with argv and envp and does not wait for it. The child gets
// standard input, output and error and every other descriptor not marked close-on-exec,
// no signal blocked, and each signal of resetsigs (nreset of them) at SIG_DFL, except those
// in ignored_at_start, which the caller has left ignored and the child gets ignored.
// Signals not in resetsigs are left as they are (a handler becomes SIG_DFL at exec anyway). No parent signal handler ever runs in the
// child, even for a signal that arrives during the start.
// Returns 0 with *pid set, or the errno of the failed start: ENOENT, EACCES, ENOEXEC,
// E2BIG and so on, as execve reports them; *pid is left alone and no child is left
// behind then.
namespace posix {

int start_child(pid_t *pid, const char *path, char *const argv[], char *const envp[],
                const int *resetsigs, int nreset, const sigset_t *ignored_at_start);

}  // namespace posix
