// The floor of the live-run benchmark: starts a program N times with the same arguments
// and waits for each, as the least any sweep must do. By default through posix_spawn, as
// msgsweep starts the area processor; with -v through vfork and execve, for comparison.
//   floor [-v] PROGRAM N ARG...
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char **environ;

int main(int argc, char **argv)
{
    int usevfork = argc > 1 && !strcmp(argv[1], "-v");
    if (usevfork) argv++, argc--;
    if (argc < 3) {
        fprintf(stderr, "usage: floor [-v] PROGRAM N ARG...\n");
        return 2;
    }
    long n = atol(argv[2]);
    argv[2] = argv[1];
    for (long i = 0; i < n; i++) {
        pid_t pid;
        if (usevfork) {
            pid = vfork();
            if (pid == 0) {
                execve(argv[1], argv + 2, environ);
                _exit(127);
            }
            if (pid < 0) return 1;
        } else if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 2, environ) != 0) {
            return 1;
        }
        int status;
        waitpid(pid, &status, 0);
    }
    return 0;
}
