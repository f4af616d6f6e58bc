// The stand-in's host pieces on POSIX: /proc for its path, a real signal for its end.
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

char **ENVIRONMENT() { return environ; }

void ABEND(int sig)
{
    signal(sig, SIG_DFL);
    raise(sig);
    abort();
}
