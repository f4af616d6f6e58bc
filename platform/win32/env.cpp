// SPDX-License-Identifier: MIT
// The Windows backend's start, environment, clock and standard handles. The
// command line and the environment are taken in the OEM code page, as DOS text is written,
// so that a name with bytes above 0x7F means on Windows what it meant on DOS.
#include "backend.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "ascii.h"
#include "caltime.h"
#include "doslike.h"
#include "platform.h"
#include "settings.h"
#include "start.h"

namespace win32 {

namespace {

// The command line in the OEM code page: up to 32,767 UTF-16 characters, each at most two
// bytes in a double-byte code page.
char command_line[2 * 32767 + 1];

// The environment strings in the OEM code page, one after another, each ended by a zero
// byte, and one more zero byte after the last: the process's environment block as DOS has
// it. Four times the block the sweep hands a child: an environment that does not fit here
// would not fit there either, so the strings that fit are kept and every call is refused
// as too large.
constexpr size_t env_copy_size = 4 * os::env_block_size;
char env_copy[env_copy_size];

// Takes the process's environment block, string by string, converted to the OEM code page.
// The hidden strings that begin with "=" (each drive's current directory, such as
// "=C:=C:\BBS", and the last exit code) are kept: a child given a block of its own gets
// no others, and they tell it the current directory of every drive, as an inherited
// environment would.
void take_environment()
{
    size_t k = 0;
    if (wchar_t *block = GetEnvironmentStringsW()) {
        for (const wchar_t *s = block; *s; s += wcslen(s) + 1) {
            size_t n = wcslen(s);
            static char oem[2 * 32767 + 1];
            if (!to_oem(s, (int)n, oem, sizeof oem)) continue;
            size_t m = strlen(oem) + 1;
            if (m == 1 || k + m + 1 > env_copy_size) break;
            memcpy(env_copy + k, oem, m);
            k += m;
        }
        FreeEnvironmentStringsW(block);
    }
    env_copy[k] = 0;
}

// Does s begin with name and "=", letter case aside? (Windows' variable names are
// case-blind: a variable set as "voriza" is VORIZA.)
bool named(const char *s, const char *name)
{
    size_t n = strlen(name);
    return ascii::same_nocase(s, name, n) && s[n] == '=';
}

}  // namespace

const char *start()
{
    SetFileApisToOEM();
    take_environment();
    const wchar_t *line = GetCommandLineW();
    return to_oem(line, -1, command_line, sizeof command_line) ? command_line : nullptr;
}

}  // namespace win32

// The environment as DOS keeps it, for env_next and search_path.
const char *doshost::environment() { return win32::env_copy; }

namespace os {

using namespace win32;

// ---- Environment -------------------------------------------------------------------------

// A name never begins with "=": the hidden strings are no variables.
const char *get_env(const char *name)
{
    if (!*name || *name == '=') return nullptr;
    for (const char *s = env_copy; *s; s += strlen(s) + 1)
        if (named(s, name)) return s + strlen(name) + 1;
    return nullptr;
}

// env_next and search_path walk env_copy as DOS walks its block (platform/common/doslike.*).

// ---- Host settings -----------------------------------------------------------------------

// The host's names are DOS names, on its own drives: no drive map. The DOS session's settings
// (MSGSWEEP_DOS_TIMEOUT, _CYCLES, _ENV, _CONFINE, MSGSWEEP_DOSBOX) are read here, once; a bad
// value ends the run before any area.
bool read_settings(char *err, size_t errsize)
{
    err[0] = 0;
    return dosrun::read_emulator_settings(err, errsize);
}

// ---- Clock -------------------------------------------------------------------------------

// os::now and os::local_time: platform/common/caltime.cpp.

// ---- Standard files ----------------------------------------------------------------------

// A standard handle that is absent (the process was started without it) or no longer open.
static bool absent(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return true;
    SetLastError(NO_ERROR);
    return GetFileType(h) == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR;
}

// Each absent standard handle is opened on NUL, for the system (what a child inherits, what
// the console code reads) and for the C runtime's descriptor of the same number (what the
// sweep writes to).
bool std_open(bool *out_closed)
{
    static const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    *out_closed = false;
    for (int fd = 0; fd <= 2; fd++) {
        if (!absent(GetStdHandle(which[fd]))) continue;
        if (fd == 1) *out_closed = true;
        int h = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (h < 0) return false;
        if (h != fd) {
            if (_dup2(h, fd) != 0) return false;
            _close(h);
        }
        SetStdHandle(which[fd], (HANDLE)_get_osfhandle(fd));
    }
    return true;
}

}  // namespace os

// The host's own local time, for platform/common/caltime.cpp.
bool dos::host_localtime(time_t s, struct tm *tm) { return localtime_s(tm, &s) == 0; }
