// SPDX-License-Identifier: MIT
// The table of replaceable system calls, holding the real ones unless a test replaced it.
#include "syscalls.h"

#include <sys/file.h>
#include <unistd.h>

#include "backend.h"
#include "osspawn.h"

namespace posix {

namespace {

// The area processor starts with no signal blocked and the signals the sweep catches at
// their defaults; those the sweep was started with ignored stay ignored for it.
int spawn_child(pid_t *pid, const char *path, char *const argv[], char *const envp[])
{
    child_signals s = signals_for_child();
    return start_child(pid, path, argv, envp, s.handled, s.nhandled);
}

syscalls table = {::read, spawn_child, ::tcgetattr, ::tcsetattr, ::read, ::flock};

}  // namespace

syscalls real_syscalls()
{
    return {::read, spawn_child, ::tcgetattr, ::tcsetattr, ::read, ::flock};
}

const syscalls &sys() { return table; }

void set_syscalls_for_test(const syscalls &t) { table = t; }

}  // namespace posix
