// SPDX-License-Identifier: MIT
// A host directory read as DOSBox on Windows reads it, for the DOS name of one entry.
#include "dirnames.h"

#include "win.h"

#include <cstring>

namespace win32::dos_short {

namespace {

// s in the ANSI code page; false when it does not fit or has a character it lacks.
bool ansi(const wchar_t *s, char *out, int size)
{
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, s, -1, out, size, nullptr, &lost);
    return n > 0 && !lost;
}

}  // namespace

bool dosbox_name(const wchar_t *dir, const wchar_t *name, char out[name_size], slot *slots,
                 size_t cap)
{
    out[0] = 0;
    char pattern[MAX_PATH + 8], want[MAX_PATH];
    if (!ansi(dir, pattern, MAX_PATH) || !ansi(name, want, MAX_PATH)) return false;
    size_t n = strlen(pattern);
    strcpy(pattern + n, n && pattern[n - 1] == '\\' ? "*.*" : "\\*.*");
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    namer nm(slots, cap);
    bool found = false, ok = true;
    char got[name_size];
    do {
        if (!nm.add(fd.cFileName, got)) {
            ok = false;
            break;
        }
        // Later entries do not change an earlier one's name.
        if (strcmp(fd.cFileName, want) == 0) {
            memcpy(out, got, name_size);
            found = true;
            break;
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    if (!ok || !found) out[0] = 0;
    return ok && found;
}

}  // namespace win32::dos_short
