// SPDX-License-Identifier: MIT
// The vfork floor of the live-run benchmark: starts a program N times with the same
// arguments by a bare vfork and execve and waits for each, the cost of the start itself
// and the least any sweep must spend.
//   vforkfloor PROGRAM N ARG...
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: vforkfloor PROGRAM N ARG...\n");
        return 2;
    }
    long n = atol(argv[2]);
    argv[2] = argv[1];
    for (long i = 0; i < n; i++) {
        pid_t pid = vfork();
        if (pid == 0) {
            execve(argv[1], argv + 2, environ);
            _exit(127);
        }
        if (pid < 0) return 1;
        int status;
        waitpid(pid, &status, 0);
    }
    return 0;
}
