// SPDX-License-Identifier: MIT
// The stand-in's host pieces on Windows: its module's path, its standard handles, and for
// an end by a signal the status a Windows program ends with in the like case.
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

std::string STDNAME(int fd)
{
    HANDLE h = GetStdHandle(fd == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return std::string();
    DWORD mode;
    switch (GetFileType(h)) {
    case FILE_TYPE_CHAR: return GetConsoleMode(h, &mode) ? "console" : "NUL";
    case FILE_TYPE_PIPE: return "pipe";
    case FILE_TYPE_DISK: {
        static char path[MAX_PATH * 8];
        DWORD n = GetFinalPathNameByHandleA(h, path, sizeof path, 0);
        return n > 0 && n < sizeof path ? std::string(path, n) : std::string("file");
    }
    default: return std::string();
    }
}

// Windows has neither descriptors to list nor signals, and keeps no parent: nothing more.
void HOSTSTATE(FILE *) {}
void HOSTEND(FILE *) {}

// A Windows console has no foreground process group to take.
void TAKETERMINAL(bool) {}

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

std::string TAIL(int, char **)
{
    static char line[32768 * 2];
    int n = WideCharToMultiByte(CP_OEMCP, 0, GetCommandLineW(), -1, line, sizeof line, nullptr,
                                nullptr);
    if (n <= 0) return std::string();
    // The program's name: up to the first blank or tab, or in quotes.
    const char *p = line;
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++) {}
        if (*p) p++;
    } else {
        while (*p && *p != ' ' && *p != '\t') p++;
    }
    return std::string(p);
}
