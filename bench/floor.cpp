// SPDX-License-Identifier: MIT
// The posix_spawn floor of the live-run benchmark: starts a program N times with the same
// arguments through posix_spawn and waits for each (bench/vforkfloor.cpp does the same by
// vfork and execve).
//   floor PROGRAM N ARG...
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: floor PROGRAM N ARG...\n");
        return 2;
    }
    long n = atol(argv[2]);
    argv[2] = argv[1];
    for (long i = 0; i < n; i++) {
        pid_t pid;
        if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 2, environ) != 0) return 1;
        int status;
        waitpid(pid, &status, 0);
    }
    return 0;
}
