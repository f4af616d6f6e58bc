// SPDX-License-Identifier: MIT
// Passing over the program's own name at the start of a Windows command line.
#include "progname.h"

namespace win32 {

//   "C:\Program Files\msgsweep.exe" /N   -> [ /N]
//   msgsweep.exe /D1 /N                  -> [ /D1 /N]
//   "C:\BBS\"/N                          -> [/N]
//   msgsweep                             -> []
//   "unclosed /N                         -> []
const char *skip_program(const char *line)
{
    const char *p = line;
    if (*p == '"') {
        for (p++; *p && *p != '"'; p++) {
        }
        return *p ? p + 1 : p;
    }
    while (*p && *p != ' ' && *p != '\t') p++;
    return p;
}

}  // namespace win32
