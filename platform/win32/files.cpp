// SPDX-License-Identifier: MIT
// The Windows backend's files: DOS names are the host's own (in the OEM code page), the
// area list file and its stamp for the change check (platform/common/listcheck.h),
// find-first, and the board lock.
#include "backend.h"

#include <cstdio>
#include <cstring>

#include "platform.h"
#include "readhash.h"
#include "listcheck.h"

namespace {

// The open files, by the number open_file hands out for each; nullptr for a free one.
HANDLE handles[os::checked_files];

HANDLE handle_of(int h) { return h >= 0 && h < os::checked_files ? handles[h] : nullptr; }

// A file's last-write and change times, in the file times' 100 ns units, are trusted once
// the clock had passed them by two seconds: the write time of a FAT volume has that
// granularity.
constexpr int64_t stamp_slack = 2 * 10000000LL;

int64_t clock_now()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

}  // namespace

// ---- The list file's stamp ---------------------------------------------------------------

bool readlog::stamp_of(int h, stamp *s)
{
    HANDLE f = handle_of(h);
    int64_t before = clock_now();
    FILE_BASIC_INFO basic;
    LARGE_INTEGER size;
    if (!f || !GetFileInformationByHandleEx(f, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileSizeEx(f, &size))
        return false;
    s->size = size.QuadPart;
    s->clock = before;
    s->time[0] = {basic.LastWriteTime.QuadPart, stamp_slack};
    s->time[1] = {basic.ChangeTime.QuadPart, stamp_slack};
    return true;
}

// A read at an offset moves the file pointer of a handle like these: it is put back after.
long readlog::read_at(int h, int64_t at, char *buf, size_t n)
{
    HANDLE f = handle_of(h);
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    if (!f || !SetFilePointerEx(f, zero, &pos, FILE_CURRENT)) return -1;
    OVERLAPPED o;
    memset(&o, 0, sizeof o);
    o.Offset = (DWORD)((uint64_t)at & 0xffffffffu);
    o.OffsetHigh = (DWORD)((uint64_t)at >> 32);
    DWORD k = 0;
    bool ok = ReadFile(f, buf, (DWORD)n, &k, &o);
    if (!SetFilePointerEx(f, pos, nullptr, FILE_BEGIN)) return -1;
    return ok ? (long)k : -1;
}

namespace os {

using namespace win32;

// ---- The area list file ------------------------------------------------------------------

// Only a disk file is a list file: a directory is refused by CreateFile itself, a device,
// a pipe or the console by its type. Others may write, rename or delete it meanwhile, and
// no child inherits it.
bool open_file(const dos_name &name, int *handle)
{
    int slot = 0;
    while (slot < checked_files && handles[slot]) slot++;
    if (slot == checked_files) return false;
    HANDLE h = CreateFileA(name.text, GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handles[slot] = h;
    if (GetFileType(h) != FILE_TYPE_DISK || !readlog::opened(slot)) {
        handles[slot] = nullptr;
        CloseHandle(h);
        return false;
    }
    *handle = slot;
    return true;
}

bool read_file(int h, char *buf, size_t n, size_t *got)
{
    *got = 0;
    HANDLE f = handle_of(h);
    if (!f) return false;
    DWORD want = (DWORD)(n < 0x40000000 ? n : 0x40000000);
    DWORD k = 0;
    if (!ReadFile(f, buf, want, &k, nullptr)) return false;
    if (k == 0) return readlog::whole(h);
    readlog::took(h, buf, k);
    *got = k;
    return true;
}

void close_file(int h)
{
    if (HANDLE f = handle_of(h)) {
        readlog::closed(h);
        CloseHandle(f);
        handles[h] = nullptr;
    }
}

// ---- Find-first --------------------------------------------------------------------------

// Errors that say the name does not exist, as against a place that could not be searched.
static bool absent(DWORD e)
{
    switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_NO_MORE_FILES:
        return true;
    default:
        return false;
    }
}

// Find-first on the full name: any file or directory matches, whatever its attributes;
// the host's find-first never returns a volume label. A name without wildcards is looked up
// by its attributes, which match the same entry (by its long or its short name) without
// opening the directory: a directory search costs four round trips to the server under
// Wine, at every area.
bool find_first(const dos_name &name, found_file *where, char *err, size_t errsize)
{
    where->where[0] = 0;
    where->kept = nullptr;
    static char why[512];
    err[0] = 0;
    DWORD e;
    if (!strpbrk(name.text, "*?")) {
        WIN32_FILE_ATTRIBUTE_DATA fa;
        if (GetFileAttributesExA(name.text, GetFileExInfoStandard, &fa)) return true;
        e = GetLastError();
    } else {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(name.text, &fd);
        if (h != INVALID_HANDLE_VALUE) {
            FindClose(h);
            return true;
        }
        e = GetLastError();
    }
    if (!absent(e)) {
        error_text(e, why, sizeof why);
        snprintf(err, errsize, "cannot look up %s: %s", name.text, why);
    }
    return false;
}

// Nothing is kept from one search to the next.
void search_anew() {}

// ---- The board lock ----------------------------------------------------------------------

// The lock is a named mutex, one for every base directory: a process that holds it and
// ends, however it ends, leaves it abandoned, and the next one to ask has it, so no lock can
// go stale. Its name comes from the directory's final path as the system resolves it (short
// names, drive substitutes and links give the same), upper-cased as the names are
// case-blind, and hashed to fit a mutex name. The global namespace makes the lock hold for
// every session of this machine (a scheduled sweep and one started by hand at the console).
//   C:\BBS, c:\bbs, C:\BBS~1 (short name) -> Global\msgsweep-board-<hash of \\?\C:\BBS>
static HANDLE board_lock;  // kept for the rest of the run: closing it would drop the lock

// What to change when the lock cannot be had for a reason of this machine's:
//   ERROR_ACCESS_DENIED        -> access to the base directory
//   ERROR_TOO_MANY_OPEN_FILES  -> fewer open files
static const char *lock_fix(DWORD e)
{
    switch (e) {
    case ERROR_ACCESS_DENIED: return "give the sweep's user access to the base directory";
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
        return "start the sweep again when fewer files are open and more memory is free";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME: return "set VORIZA to the board's base directory";
    default: return "check the base directory and the drive it is on";
    }
}

// The lock's name comes from the directory's final path: a file system that cannot give
// one (some network redirectors) cannot be locked, the equivalent of a POSIX file system
// without locks, and the run goes on unguarded. Every other failure ends a live run.
static bool names_unsupported(DWORD e)
{
    return e == ERROR_NOT_SUPPORTED || e == ERROR_INVALID_FUNCTION;
}

lock_result lock_board(const dos_name &base, char *err, size_t errsize)
{
    static wchar_t path[32768];
    static char why[512];
    err[0] = 0;
    HANDLE dir = CreateFileA(base.text, FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        error_text(e, why, sizeof why);
        snprintf(err, errsize, "cannot open %s: %s; %s", base.text, why, lock_fix(e));
        return lock_result::failed;
    }
    DWORD n = GetFinalPathNameByHandleW(dir, path, (DWORD)(sizeof path / sizeof *path),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    DWORD e = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    CloseHandle(dir);
    if (n == 0 || n >= sizeof path / sizeof *path) {
        error_text(e, why, sizeof why);
        if (names_unsupported(e)) {
            snprintf(err, errsize, "cannot name %s: %s", base.text, why);
            return lock_result::unsupported;
        }
        snprintf(err, errsize, "cannot name %s: %s; %s", base.text, why, lock_fix(e));
        return lock_result::failed;
    }
    // The user's locale's upper case, as CharUpperBuffW makes it (so that sweeps of earlier
    // builds name the same lock), without user32.dll: loading it costs a Wine start some
    // 25 ms.
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, path, (int)n, path, (int)n);
    uint64_t v = dos::read_hash(dos::read_hash_start, (const char *)path, n * sizeof *path);
    wchar_t name[64];
    swprintf(name, sizeof name / sizeof *name, L"Global\\msgsweep-board-%016llx",
             (unsigned long long)v);
    // The mutex exists only while a sweep of this board holds it open, all its run: one that
    // this user may not open (made by a sweep of another account, such as a scheduled task
    // running as a service) is another sweep's.
    HANDLE m = CreateMutexW(nullptr, FALSE, name);
    if (!m && GetLastError() == ERROR_ACCESS_DENIED) return lock_result::busy;
    if (!m) {
        e = GetLastError();
        error_text(e, why, sizeof why);
        snprintf(err, errsize, "cannot lock %s: %s; %s", base.text, why, lock_fix(e));
        return lock_result::failed;
    }
    DWORD w = WaitForSingleObject(m, 0);
    if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED) {
        board_lock = m;
        return lock_result::held;
    }
    e = GetLastError();
    CloseHandle(m);
    if (w == WAIT_TIMEOUT) return lock_result::busy;
    error_text(e, why, sizeof why);
    snprintf(err, errsize, "cannot lock %s: %s; %s", base.text, why, lock_fix(e));
    return lock_result::failed;
}

}  // namespace os
