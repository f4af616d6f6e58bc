// The stand-in's host pieces on Windows: its module's path, and for an end by a signal the
// status a Windows program ends with in the like case.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdlib>

#include "self.h"

std::string SELFPATH()
{
    static char path[MAX_PATH * 8];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}

char **ENVIRONMENT() { return _environ; }

// SIGINT: ended by Ctrl-C; SIGSEGV, SIGILL, SIGFPE, SIGABRT: the crash of that kind; any
// other (SIGKILL, SIGTERM): killed from outside, which leaves exit code 1.
//   2 -> 0xC000013A   11 -> 0xC0000005   4 -> 0xC000001D   8 -> 0xC0000094   6 -> 0xC0000409
void ABEND(int sig)
{
    UINT code = 1;
    switch (sig) {
    case 2: code = 0xC000013A; break;
    case 4: code = 0xC000001D; break;
    case 6: code = 0xC0000409; break;
    case 8: code = 0xC0000094; break;
    case 11: code = 0xC0000005; break;
    }
    TerminateProcess(GetCurrentProcess(), code);
    abort();
}
