// SPDX-License-Identifier: MIT
// The child of the start tests: writes to the file named by its first argument what it
// received: "arg" and "env" lines, then "ign N" for each ignored signal, "blocked N" for
// each blocked one and "fd N" for each open descriptor.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    FILE *f = fopen(argv[1], "we");
    if (!f) return 2;
    for (int i = 0; i < argc; i++) fprintf(f, "arg %s\n", argv[i]);
    for (char **e = environ; *e; e++) fprintf(f, "env %s\n", *e);
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction sa;
        if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN)
            fprintf(f, "ign %d\n", sig);
        if (sigismember(&mask, sig) == 1) fprintf(f, "blocked %d\n", sig);
    }
    int own = fileno(f);
    for (int fd = 0; fd < 1024; fd++)
        if (fd != own && fcntl(fd, F_GETFD) >= 0) fprintf(f, "fd %d\n", fd);
    return fclose(f) == 0 ? 0 : 2;
}
