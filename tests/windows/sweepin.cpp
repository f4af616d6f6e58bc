// SPDX-License-Identifier: MIT
// A test helper for the Windows build: the sweep with its own backend, as msgsweep.exe runs
// it, but in a working directory it enters itself first: Wine starts no program in a UNC
// directory (it falls back to the Windows directory), while a running one may enter one.
//   sweepin [NAME=value ...] DIR [SWITCH ...]
// Each NAME=value is added to the environment first; a NAME may begin with "=", as the
// system's own =C: (drive C:'s current directory) does. The switches are the words the C
// runtime made of the command line (the tests' hold no quotes). Ends as the sweep ends;
// with 120 when DIR cannot be entered.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "main.h"
#include "platform.h"
#include "start.h"

int main(int argc, char **argv)
{
    int i = 1;
    for (; i < argc; i++) {
        const char *eq = argv[i][0] ? strchr(argv[i] + 1, '=') : nullptr;
        if (!eq) break;
        std::string name(argv[i], (size_t)(eq - argv[i]));
        if (!SetEnvironmentVariableA(name.c_str(), eq + 1)) return 120;
    }
    if (i >= argc) {
        fputs("usage: sweepin [NAME=value ...] DIR [SWITCH ...]\n", stderr);
        return 120;
    }
    if (!SetCurrentDirectoryA(argv[i])) {
        fprintf(stderr, "sweepin: cannot enter %s (error %lu)\n", argv[i],
                (unsigned long)GetLastError());
        return 120;
    }
    win32::start();
    static char program[] = "msgsweep";
    argv[i] = program;
    os::exit(MAIN(argc - i, argv + i));
}
