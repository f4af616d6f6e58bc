// SPDX-License-Identifier: MIT
// The DOS session's host on Windows (emuhost.h, winhost.h): host paths in DOS form with
// DOSBox's own short names, the private directory under %TEMP%, DOSBox started in its job,
// the wait for a file of the private drive counted in running time, Ctrl-C at the console.
#include "emuhost.h"
#include "winhost.h"

#include "win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "dirnames.h"
#include "emulator.h"

namespace dosrun {

namespace {

namespace em = ::win32::emulator;
using em::why;
using em::join;
namespace ds = ::win32::dos_short;
using em::path_max;

em::private_dir priv;          // the session's private directory
em::process proc;              // the running emulator
wchar_t home_w[path_max];      // priv\home: the emulator's working directory and conf
wchar_t drive_w[path_max];     // priv\drive: the private drive
char priv_text[path_max * 2];  // priv in the OEM code page, for messages
char drive_text[path_max * 2]; // the private drive's short path in the ANSI code page
wchar_t found_w[path_max];     // the DOSBox that find_emulator found
DWORD last_error;              // of the last write, for describe_error
DWORD end_code;                // the emulator's exit code once a wait saw it end
bool broke;                    // the last wait ended by Ctrl-C or Ctrl-Break
bool ran;                      // a session was started in this process
unsigned long mounted;         // the drive letters of the last start
bool exit_hooked;
HANDLE break_event;            // set by the console handler during a wait
volatile LONG break_set;       // the handler has set it since it was last reset
// The change notification on the private drive, kept from the first wait to the session's
// end: closing one costs some 10 ms under Wine (a third of a call), so each wait only
// arms it again. A change told before a wait makes one more look, never a missed one.
HANDLE drive_change;
ULONGLONG walked;              // when the private drive was last walked for its caps
bool walked_once;
ds::slot slots[8192];          // room for DOSBox's names of one directory

bool widen(const char *in, wchar_t *out, size_t size)
{
    return MultiByteToWideChar(CP_OEMCP, 0, in, -1, out, (int)size) > 0;
}

void to_oem(const wchar_t *w, char *out, size_t size)
{
    if (WideCharToMultiByte(CP_OEMCP, 0, w, -1, out, (int)size, nullptr, nullptr) <= 0)
        snprintf(out, size, "(a name that cannot be shown)");
}

// Is the component a DOS name as it is (8.3 of DOS's characters), which DOSBox gives
// upper-cased?  "bbs" "RARUDU.EXE" -> yes   "Program Files" "a.b.c" ".x" -> no
bool plain_dos(const wchar_t *c, size_t n)
{
    size_t base = 0, ext = 0;
    bool dot = false;
    for (size_t i = 0; i < n; i++) {
        wchar_t ch = c[i];
        if (ch == L'.') {
            if (dot || base == 0) return false;
            dot = true;
            continue;
        }
        if (ch >= 0x80 || !(iswalnum(ch) || wcschr(L"!#$%&'()-@^_`{}~", ch))) return false;
        (dot ? ext : base)++;
    }
    return base >= 1 && base <= 8 && ext <= 3 && !(dot && ext == 0);
}

// A final path (C:\BBS\Program Files\X) in DOS form with '/' between components, every
// component DOSBox's name for it: C:/BBS/PROGRA~1/X. False with the reason.
bool dos_form(const wchar_t *fin, char *out, size_t size, char *err, size_t errsize)
{
    if (!(iswalpha(fin[0]) && fin[1] == L':' && (fin[2] == L'\\' || fin[2] == 0))) {
        char t[path_max * 2];
        to_oem(fin, t, sizeof t);
        snprintf(err, errsize, "%s lies on no drive letter (a network share or a volume "
                 "without a letter), which DOSBox cannot mount", t);
        return false;
    }
    static wchar_t dir[path_max];
    size_t o = 0, dn = 2;
    if (size < 3) return false;
    out[o++] = (char)towupper(fin[0]);
    out[o++] = ':';
    wmemcpy(dir, fin, 2);
    dir[dn] = 0;
    const wchar_t *p = fin + 2;
    while (*p == L'\\') p++;
    while (*p) {
        size_t n = wcscspn(p, L"\\");
        char name[ds::name_size];
        static wchar_t comp[path_max];
        if (n >= path_max) return false;
        wmemcpy(comp, p, n);
        comp[n] = 0;
        if (plain_dos(comp, n)) {
            for (size_t i = 0; i < n; i++) name[i] = (char)towupper(comp[i]);
            name[n] = 0;
        } else {
            static wchar_t d[path_max];
            join(d, path_max, dir, dn == 2 ? L"\\" : L"");
            if (!ds::dosbox_name(d, comp, name, slots, sizeof slots / sizeof *slots)) {
                char t[path_max * 2];
                to_oem(comp, t, sizeof t);
                snprintf(err, errsize, "'%s' has no DOS name that DOSBox gives (a name outside "
                         "the ANSI code page, or a directory too large to read)", t);
                return false;
            }
        }
        size_t k = strlen(name);
        if (o + 1 + k >= size || dn + 1 + n >= path_max) {
            snprintf(err, errsize, "the path is too long for DOS");
            return false;
        }
        out[o++] = '/';
        memcpy(out + o, name, k);
        o += k;
        dir[dn++] = L'\\';
        wmemcpy(dir + dn, comp, n);
        dn += n;
        dir[dn] = 0;
        p += n;
        while (*p == L'\\') p++;
    }
    out[o] = 0;
    return true;
}

// The final path of w (links and 8.3 aliases resolved) in DOS form.
bool resolve_now(const wchar_t *w, char *out, size_t size, char *err, size_t errsize)
{
    HANDLE h = CreateFileW(w, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        snprintf(err, errsize, "%s", why(GetLastError()));
        return false;
    }
    static wchar_t fin[path_max + 8];
    DWORD n = GetFinalPathNameByHandleW(h, fin, path_max + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    DWORD code = GetLastError();
    CloseHandle(h);
    if (n == 0 || n >= path_max + 8) {
        snprintf(err, errsize, "%s", n ? "the path is too long" : why(code));
        return false;
    }
    const wchar_t *f = fin;
    if (!wcsncmp(f, L"\\\\?\\", 4)) f += 4;
    return dos_form(f, out, size, err, errsize);
}

// The last path resolved for one caller, with what it resolved to: a sweep asks for the
// same program and working directory at every area, and opening one for its final path and
// reading DOSBox's names costs some 0.15 ms each under Wine.
struct resolved {
    wchar_t path[path_max];
    WIN32_FILE_ATTRIBUTE_DATA seen;  // the file's attributes, times and size then
    char dos[path_max];
    bool valid;
};
resolved last_program, last_dir;

// resolve, kept in *last while the path is the same string and the file has the same
// attributes (a link in its place shows as one), creation and write times and size: a file
// or directory put in its place, or changed, is resolved again.
bool resolve(const wchar_t *w, resolved *last, char *out, size_t size, char *err,
             size_t errsize)
{
    WIN32_FILE_ATTRIBUTE_DATA fa;
    bool seen = GetFileAttributesExW(w, GetFileExInfoStandard, &fa) != 0;
    if (seen && last->valid && !wcscmp(last->path, w) && !memcmp(&fa, &last->seen, sizeof fa) &&
        strlen(last->dos) < size) {
        memcpy(out, last->dos, strlen(last->dos) + 1);
        return true;
    }
    last->valid = false;
    if (!resolve_now(w, out, size, err, errsize)) return false;
    size_t lw = wcslen(w), lo = strlen(out);
    if (seen && lw < path_max && lo < sizeof last->dos) {
        wmemcpy(last->path, w, lw + 1);
        memcpy(last->dos, out, lo + 1);
        last->seen = fa;
        last->valid = true;
    }
    return true;
}

BOOL WINAPI on_break(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    if (break_event) {
        InterlockedExchange(&break_set, 1);
        SetEvent(break_event);
    }
    return TRUE;
}

// Running time in milliseconds: time while the machine sleeps or hibernates not counted.
ULONGLONG running_ms()
{
    ULONGLONG t = 0;
    QueryUnbiasedInterruptTime(&t);
    return t / 10000;
}

void ended_at_exit() { host::end_emulator(); }

// Counts the entries and bytes of the directory dir and below it into *entries and *bytes,
// stopping at the first past the private drive's caps: true then. Links are not followed.
bool over_caps(const wchar_t *dir, int depth, int *entries, int64_t *bytes)
{
    wchar_t pattern[path_max], sub[path_max];
    if (depth > 32 || !join(pattern, path_max, dir, L"\\*")) return false;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool over = false;
    do {
        if (!wcscmp(fd.cFileName, L".") || !wcscmp(fd.cFileName, L"..")) continue;
        ++*entries;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                join(sub, path_max, dir, L"\\", fd.cFileName))
                over = over_caps(sub, depth + 1, entries, bytes);
        } else {
            *bytes += (int64_t)fd.nFileSizeHigh << 32 | fd.nFileSizeLow;
        }
        over = over || *entries > host::private_drive_files || *bytes > host::private_drive_cap;
    } while (!over && FindNextFileW(h, &fd));
    FindClose(h);
    return over;
}

bool drive_path(const char *name, wchar_t *out)
{
    wchar_t w[64];
    return widen(name, w, 64) && join(out, path_max, drive_w, L"\\", w);
}

}  // namespace

namespace host {

bool physical_path(const char *p, char *out, size_t size, char *err, size_t errsize)
{
    static wchar_t w[path_max];
    if (!widen(p, w, path_max)) {
        snprintf(err, errsize, "the name is too long");
        return false;
    }
    return resolve(w, &last_program, out, size, err, errsize);
}

bool working_dir(char *out, size_t size, char *err, size_t errsize)
{
    static wchar_t w[path_max];
    DWORD n = GetCurrentDirectoryW(path_max, w);
    if (n == 0 || n >= path_max) {
        snprintf(err, errsize, "%s", n ? "the path is too long" : why(GetLastError()));
        return false;
    }
    return resolve(w, &last_dir, out, size, err, errsize);
}

bool make_private(char *err, size_t errsize)
{
    if (!em::make_private_dir(nullptr, &priv, err, errsize)) return false;
    to_oem(priv.path, priv_text, sizeof priv_text);
    static wchar_t shortw[path_max];
    bool ok = join(home_w, path_max, priv.path, L"\\home") &&
              join(drive_w, path_max, priv.path, L"\\drive") &&
              CreateDirectoryW(home_w, nullptr) && CreateDirectoryW(drive_w, nullptr);
    // DOSBox takes its mount paths in the ANSI code page: the short form has no other
    // characters where the profile's name has some.
    DWORD n = ok ? GetShortPathNameW(drive_w, shortw, path_max) : 0;
    BOOL lossy = FALSE;
    ok = ok && n > 0 && n < path_max &&
         WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, shortw, -1, drive_text,
                             (int)sizeof drive_text, nullptr, &lossy) > 0 &&
         !lossy && !strchr(drive_text, '"');
    if (!ok) {
        snprintf(err, errsize, "cannot make the private drive in %s: %s", priv_text,
                 why(GetLastError()));
        em::remove_private_dir(&priv);
        return false;
    }
    return true;
}

const char *private_dir() { return priv_text; }
const char *private_drive() { return drive_text; }

bool mount_path(int, const char *root, char *out, size_t size)
{
    // The roots are drive letters ("C:"): the mount line adds the slash after it.
    return (size_t)snprintf(out, size, "%s", root) < size;
}

namespace {

bool write_file(const wchar_t *path, const void *data, size_t n)
{
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        last_error = GetLastError();
        return false;
    }
    DWORD done = 0;
    bool ok = WriteFile(h, data, (DWORD)n, &done, nullptr) && done == n;
    if (!ok) last_error = GetLastError();
    CloseHandle(h);
    if (!ok) DeleteFileW(path);
    return ok;
}

}  // namespace

bool write_home_file(const char *name, const void *data, size_t n)
{
    static wchar_t path[path_max];
    wchar_t w[64];
    last_error = ERROR_BUFFER_OVERFLOW;
    if (!widen(!strcmp(name, "conf") ? "dosbox.conf" : name, w, 64) ||
        !join(path, path_max, home_w, L"\\", w))
        return false;
    return write_file(path, data, n);
}

bool write_drive_file(const char *name, const void *data, size_t n)
{
    static wchar_t path[path_max];
    last_error = ERROR_BUFFER_OVERFLOW;
    if (!drive_path(name, path)) return false;
    // Shared with nobody while it is written: the DOS side's open of it fails until it is
    // whole. A write that fails removes the file through the same handle, before anyone
    // could open it. (No name of its own renamed into place, which costs two more round
    // trips to the server under Wine.)
    HANDLE h = CreateFileW(path, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        last_error = GetLastError();
        return false;
    }
    DWORD done = 0;
    BOOL wrote = WriteFile(h, data, (DWORD)n, &done, nullptr);
    bool ok = wrote && done == n;
    if (!ok) {
        last_error = wrote ? ERROR_DISK_FULL : GetLastError();
        FILE_DISPOSITION_INFO del;
        del.DeleteFile = TRUE;
        SetFileInformationByHandle(h, FileDispositionInfo, &del, sizeof del);
    }
    CloseHandle(h);
    if (!ok) DeleteFileW(path);
    return ok;
}

const char *describe_error() { return why(last_error); }

bool find_emulator(const char *, char *out, size_t size)
{
    static char err[512];
    if (!em::find_dosbox(found_w, path_max, err, sizeof err)) return false;
    to_oem(found_w, out, size);
    return true;
}

bool start_emulator(const char *, const char *const *drives, bool, char *err, size_t errsize)
{
    static wchar_t args[path_max + 40];
    swprintf(args, sizeof args / sizeof *args, L"-noconsole -conf \"%ls\\dosbox.conf\"", home_w);
    // Its environment: no window, no sound, the time zone; nothing else of this process's.
    static wchar_t env[2048];
    size_t k = 0;
    auto put = [&](const wchar_t *name) {
        wchar_t value[512];
        DWORD n = GetEnvironmentVariableW(name, value, 512);
        if (n == 0 || n >= 512) return;
        k += (size_t)swprintf(env + k, 2048 - k - 2, L"%ls=%ls", name, value) + 1;
    };
    static const wchar_t fixed[] = L"SDL_VIDEODRIVER=dummy\0SDL_AUDIODRIVER=dummy\0";
    wmemcpy(env, fixed, sizeof fixed / sizeof *fixed - 1);
    k = sizeof fixed / sizeof *fixed - 1;
    put(L"SystemRoot");
    put(L"TZ");
    env[k] = 0;
    if (!em::start(found_w, args, home_w, env, &proc, err, errsize)) {
        em::remove_private_dir(&priv);
        return false;
    }
    mounted = 0;
    for (int i = 0; drives[i]; i++)
        if (drives[i][0] >= 'A' && drives[i][0] <= 'Z') mounted |= 1ul << (drives[i][0] - 'A');
    ran = true;
    end_code = 0;
    if (!exit_hooked) exit_hooked = atexit(ended_at_exit) == 0;
    return true;
}

bool emulator_started() { return proc.handle != nullptr; }

waited wait_for(const char *name, int64_t least, long limit_ms, const char *watch,
                int64_t cap)
{
    static wchar_t file[path_max], out[path_max];
    broke = false;
    if (!drive_path(name, file) || (watch && !drive_path(watch, out))) return waited::died;
    if (!break_event) break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Reset only when it was set: each reset is a round trip to the server under Wine.
    if (break_event && InterlockedExchange(&break_set, 0)) ResetEvent(break_event);
    SetConsoleCtrlHandler(on_break, TRUE);
    if (!drive_change) {
        drive_change = FindFirstChangeNotificationW(
            drive_w, FALSE,
            FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
        if (drive_change == INVALID_HANDLE_VALUE) drive_change = nullptr;
    }
    HANDLE &change = drive_change;
    const ULONGLONG start = running_ms();
    waited result = waited::timeout;
    bool ended = false;  // the emulator's handle was signalled: one more look, then died
    for (;;) {
        WIN32_FILE_ATTRIBUTE_DATA fa;
        bool begun = GetFileAttributesExW(file, GetFileExInfoStandard, &fa) != 0;
        if (begun && ((int64_t)fa.nFileSizeHigh << 32 | fa.nFileSizeLow) >= least) {
            result = waited::there;
            break;
        }
        if (watch && GetFileAttributesExW(out, GetFileExInfoStandard, &fa) &&
            ((int64_t)fa.nFileSizeHigh << 32 | fa.nFileSizeLow) > cap) {
            result = waited::too_much;
            break;
        }
        // The drive is walked at most every 20 ms, counted over the session's waits: a DOS
        // side that wakes it thousands of times a second, or a sweep of calls shorter than
        // that, costs no walk each time, and what a short call left is found at a later one.
        if (watch && (!walked_once || running_ms() - walked >= 20)) {
            walked_once = true;
            walked = running_ms();
            int entries = 0;
            int64_t bytes = 0;
            if (over_caps(drive_w, 0, &entries, &bytes)) {
                result = waited::drive_full;
                break;
            }
        }
        if (ended) {
            result = waited::died;
            break;
        }
        ULONGLONG ran_ms = running_ms() - start;
        if (limit_ms > 0 && ran_ms >= (ULONGLONG)limit_ms) break;
        // Every 100 ms at most, so that the running time is read again (and the file
        // growing past the cap is seen where no change is told). One wait tells all three
        // events, the operator's first: no look of its own at each of them.
        DWORD left = limit_ms > 0 ? (DWORD)((ULONGLONG)limit_ms - ran_ms) : 100;
        if (left > 100) left = 100;
        // A file begun but short: its write is told by a change of size, which Windows may
        // tell only at its close. Looked at again every 10 ms until then.
        if (begun && left > 10) left = 10;
        HANDLE hs[3];
        const DWORD none = 9;  // the index of an event not waited for
        DWORD n = 0, brk = none, emu, chg = none;
        if (break_event) hs[brk = n++] = break_event;
        hs[emu = n++] = (HANDLE)proc.handle;
        if (change) hs[chg = n++] = change;
        DWORD r = WaitForMultipleObjects(n, hs, FALSE, left);
        if (r == WAIT_OBJECT_0 + brk) {
            // The operator's Ctrl-C or Ctrl-Break: the emulator ends with the program.
            broke = true;
            TerminateJobObject((HANDLE)proc.job, STATUS_CONTROL_C_EXIT);
            WaitForSingleObject((HANDLE)proc.handle, 10000);
            result = waited::interrupted;
            break;
        }
        if (r == WAIT_OBJECT_0 + emu) ended = true;
        if (r == WAIT_OBJECT_0 + chg && !FindNextChangeNotification(change)) {
            FindCloseChangeNotification(change);
            change = nullptr;
        }
        if (r == WAIT_FAILED) {
            if (!em::alive(proc)) ended = true;
            else Sleep(left);
        }
    }
    SetConsoleCtrlHandler(on_break, FALSE);
    if (result == waited::died && !GetExitCodeProcess((HANDLE)proc.handle, &end_code))
        end_code = 0;
    return result;
}

void describe_end(char *buf, size_t size)
{
    if (broke) snprintf(buf, size, "ended by Ctrl-C");
    else if (end_code >= 0xC0000000) snprintf(buf, size, "exception 0x%08lX", (unsigned long)end_code);
    else snprintf(buf, size, "exit status %lu", (unsigned long)end_code);
}

void log_tail(char *buf, size_t size)
{
    buf[0] = 0;
    static wchar_t path[path_max];
    if (!join(path, path_max, home_w, L"\\stderr.txt")) return;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    static char text[4096];
    LARGE_INTEGER sz, at;
    DWORD got = 0;
    if (GetFileSizeEx(h, &sz)) {
        at.QuadPart = sz.QuadPart > (LONGLONG)sizeof text - 1 ? sz.QuadPart - (LONGLONG)sizeof text + 1 : 0;
        if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !ReadFile(h, text, sizeof text - 1, &got, nullptr))
            got = 0;
    }
    CloseHandle(h);
    text[got] = 0;
    // The last line that holds anything, control characters left out.
    char *end = text + got;
    while (end > text && (unsigned char)end[-1] < ' ') *--end = 0;
    char *line = end;
    while (line > text && line[-1] != '\n') line--;
    size_t o = 0;
    for (char *c = line; *c && o + 1 < size; c++)
        if ((unsigned char)*c >= ' ' && *c != 0x7f) buf[o++] = *c;
    buf[o] = 0;
}

}  // namespace host

namespace {

// Reads up to n bytes from at of the file open as h, when it is a regular file (no
// directory, no link): how many, -1 else. *length is its size, *dir whether it is a directory.
int64_t read_open(HANDLE h, int64_t at, void *buf, size_t n, int64_t *length, bool *dir)
{
    // The attributes and the size alone: GetFileInformationByHandle also asks for the
    // volume's serial number, which costs some 0.6 ms a call under Wine.
    FILE_ATTRIBUTE_TAG_INFO fi;
    LARGE_INTEGER len;
    LARGE_INTEGER pos;
    pos.QuadPart = at;
    DWORD read = 0;
    *dir = true;
    if (GetFileType(h) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(h, FileAttributeTagInfo, &fi, sizeof fi))
        return -1;
    *dir = (fi.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((fi.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !GetFileSizeEx(h, &len) || !SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) ||
        !ReadFile(h, buf, (DWORD)(n > 0x40000000 ? 0x40000000 : n), &read, nullptr))
        return -1;
    *length = len.QuadPart;
    return read;
}

}  // namespace

namespace host {

int64_t read_drive_file(const char *name, int64_t at, void *buf, size_t n, int64_t *size)
{
    static wchar_t path[path_max];
    if (!drive_path(name, path)) return -1;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    int64_t length = 0;
    bool dir = false;
    int64_t got = read_open(h, at, buf, n, &length, &dir);
    if (got >= 0 && size) *size = length;
    CloseHandle(h);
    return got;
}

int64_t take_drive_file(const char *name, int64_t at, void *buf, size_t n, int64_t *size,
                        bool *removed)
{
    static wchar_t path[path_max];
    *removed = false;
    if (!drive_path(name, path)) return -1;
    // Opened for deleting too, so that the handle that read it removes it: a second open
    // by name costs as much again under Wine.
    // The emulator writes its answer and closes it a moment later: the wait may see it in
    // between, when it cannot be opened for deleting yet. A few more tries for that moment
    // cost less than reading it and removing it by name.
    HANDLE h;
    for (int tries = 0;; tries++) {
        h = CreateFileW(path, GENERIC_READ | DELETE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION || tries == 20)
            break;
        SwitchToThread();
    }
    if (h == INVALID_HANDLE_VALUE) {
        // No such file: nothing to remove. Else (a file open without leave to delete it)
        // the caller removes it by name.
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            *removed = true;
            return -1;
        }
        return read_drive_file(name, at, buf, n, size);
    }
    int64_t length = 0;
    bool dir = false;
    int64_t got = read_open(h, at, buf, n, &length, &dir);
    if (got >= 0 && size) *size = length;
    // A directory stays, as removing it by name would leave it; a link goes, not its target.
    if (!dir && (got < 0 || at + got >= length)) {
        FILE_DISPOSITION_INFO del;
        del.DeleteFile = TRUE;
        *removed = SetFileInformationByHandle(h, FileDispositionInfo, &del, sizeof del) != 0;
    }
    CloseHandle(h);
    return got;
}

void write_output(const void *buf, size_t n)
{
    fflush(stdout);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const char *p = (const char *)buf;
    while (n > 0 && out && out != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        if (!WriteFile(out, p, (DWORD)(n > 65536 ? 65536 : n), &done, nullptr) || done == 0) break;
        p += done;
        n -= done;
    }
}

void remove_drive_file(const char *name)
{
    static wchar_t path[path_max];
    if (!drive_path(name, path)) return;
    // The emulator writes its answer and then closes it: a file it has not closed yet
    // cannot be removed, for the moment in between. Two seconds at most (counted by the
    // clock: a Sleep(1) lasts a whole timer tick, up to 16 ms), so that an emulator that
    // holds one open for good costs no more.
    const ULONGLONG until = GetTickCount64() + 2000;
    while (!DeleteFileW(path) && GetLastError() == ERROR_SHARING_VIOLATION &&
           GetTickCount64() < until)
        Sleep(1);
}

void end_emulator()
{
    // Before the private directory goes: an open notification holds the directory.
    if (drive_change) FindCloseChangeNotification(drive_change);
    drive_change = nullptr;
    if (proc.handle || proc.job) em::end(&proc);
    if (priv.lock) em::remove_private_dir(&priv);
}

}  // namespace host

namespace win32host {

bool emulator_ready(char *err, size_t errsize)
{
    return host::emulator_started() || em::find_dosbox(found_w, path_max, err, errsize);
}

bool session_ran() { return ran; }
unsigned long mounted_drives() { return mounted; }

}  // namespace win32host

}  // namespace dosrun
