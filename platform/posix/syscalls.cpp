// The table of replaceable system calls, holding the real ones unless a test replaced it.
#include "syscalls.h"

#include <spawn.h>
#include <unistd.h>

#include "backend.h"

namespace posix {

namespace {

int spawn_child(pid_t *pid, const char *path, char *const argv[], char *const envp[])
{
    return posix_spawn(pid, path, nullptr, spawn_attributes(), argv, envp);
}

syscalls table = {::read, spawn_child, ::tcgetattr, ::tcsetattr, ::read};

}  // namespace

syscalls real_syscalls() { return {::read, spawn_child, ::tcgetattr, ::tcsetattr, ::read}; }

const syscalls &sys() { return table; }

void set_syscalls_for_test(const syscalls &t) { table = t; }

}  // namespace posix
