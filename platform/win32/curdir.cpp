// SPDX-License-Identifier: MIT
// The Windows backend's current drive and directory, as the system keeps them.
#include "backend.h"

#include <cstring>

#include "platform.h"

namespace {

// The working directory as the system has it, e.g. C:\BBS; false when it does not fit.
bool work_dir(char *buf, size_t size)
{
    DWORD n = GetCurrentDirectoryA((DWORD)size, buf);
    return n > 0 && n < size;
}

// The drive of a full name: 0 for A:, -1 for none (a UNC name such as \\server\share).
int drive_of(const char *full)
{
    char c = full[0];
    if (full[1] != ':') return -1;
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

}  // namespace

namespace os {

// The drive of the working directory; no_drive for one that lies on no drive (a UNC name
// such as \\server\share\BBS): the search then tries the working directory itself, and
// a name from the root (\UTIL) is left to the system, which puts it on that share.
//   C:\BBS -> 2 (C:)     \\server\share\BBS -> no_drive
int current_drive()
{
    static char cwd[path_size];
    if (!work_dir(cwd, sizeof cwd)) return no_drive;
    int d = drive_of(cwd);
    return d >= 0 ? d : no_drive;
}

// The system keeps a current directory for every drive; for one other than the working
// directory's, the full name of "X:." asks for it. For no_drive, the working directory
// itself when it lies on no drive, without the backslash that may end a share's root.
//   working directory C:\BBS\FILES -> drive C: BBS\FILES     C:\ -> drive C: (empty)
//   working directory \\server\share\ -> no_drive: \\server\share
bool current_dir(int drive, char *buf, size_t size)
{
    static char full[path_size];
    if (!work_dir(full, sizeof full)) return false;
    if (drive == no_drive) {
        if (drive_of(full) >= 0) return false;
        size_t n = strlen(full);
        if (n > 2 && full[n - 1] == '\\') full[--n] = 0;
        if (n >= size) return false;
        memcpy(buf, full, n + 1);
        return true;
    }
    if (drive < 0 || drive >= 26) return false;
    if (drive_of(full) != drive) {
        const char rel[] = {(char)('A' + drive), ':', '.', 0};
        DWORD n = GetFullPathNameA(rel, (DWORD)sizeof full, full, nullptr);
        if (n == 0 || n >= sizeof full || drive_of(full) != drive) return false;
    }
    if (full[2] != '\\') return false;
    size_t n = strlen(full + 3);
    if (n >= size) return false;
    memcpy(buf, full + 3, n + 1);
    return true;
}

}  // namespace os
