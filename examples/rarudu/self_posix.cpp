// SPDX-License-Identifier: MIT
// The stand-in's host pieces on POSIX: /proc for its path, a real signal for its end.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "self.h"

extern char **environ;

std::string SELFPATH()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

std::string STDNAME(int fd)
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

// Every open descriptor but f's own, and the signals ignored and blocked at the start.
void HOSTSTATE(FILE *f)
{
    fprintf(f, "fds=");
    for (int fd = 0; fd < 1024; fd++)
        if (fd != fileno(f) && fcntl(fd, F_GETFD) >= 0) fprintf(f, " %d", fd);
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    fprintf(f, "\nign=");
    for (int sig = 1; sig < NSIG; sig++) {
        struct sigaction sa;
        if (sigaction(sig, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN) fprintf(f, " %d", sig);
    }
    fprintf(f, "\nblocked=");
    for (int sig = 1; sig < NSIG; sig++)
        if (sigismember(&mask, sig) == 1) fprintf(f, " %d", sig);
    fprintf(f, "\n");
}

// The parent at the end: a program that ended before it leaves it to another.
void HOSTEND(FILE *f) { fprintf(f, "ppid=%ld\n", (long)getppid()); }

char **ENVIRONMENT() { return environ; }

// A process that has just left its group is in the terminal's background: with SIGTTOU
// ignored it may still make itself the foreground.
void TAKETERMINAL(bool keys)
{
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(0, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    struct termios t;
    if (keys && tcgetattr(0, &t) == 0) {
        t.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
        tcsetattr(0, TCSANOW, &t);
    }
}

void ABEND(int sig)
{
    signal(sig, SIG_DFL);
    raise(sig);
    abort();
}

std::string TAIL(int argc, char **argv)
{
    std::string tail;
    for (int i = 1; i < argc; i++) tail += std::string(" ") + argv[i];
    return tail;
}
