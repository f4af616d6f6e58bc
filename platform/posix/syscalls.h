// SPDX-License-Identifier: MIT
// The system calls of the POSIX backend whose failures matter, in one replaceable table:
// they default to the real calls, and a unit test puts its own in to make them fail.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>

namespace posix {

struct syscalls {
    // read(2) of a file the sweep reads (the area list file).
    ssize_t (*read)(int fd, void *buf, size_t n);
    // Starts the program at path with argv and envp, in the way the backend starts every
    // area processor (signals at their defaults, none blocked), and sets *pid. Returns 0,
    // or the errno value of the failure.
    int (*spawn)(pid_t *pid, const char *path, char *const argv[], char *const envp[]);
    int (*tcgetattr)(int fd, struct termios *t);
    int (*tcsetattr)(int fd, int when, const struct termios *t);
    // read(2) of one key byte from standard input.
    ssize_t (*read_key)(int fd, void *buf, size_t n);
    // flock(2) of the board lock.
    int (*flock)(int fd, int op);
};

// The table in use.
const syscalls &sys();

// The real calls.
syscalls real_syscalls();

// For unit tests only: puts a table in place of the one in use.
void set_syscalls_for_test(const syscalls &table);

}  // namespace posix
