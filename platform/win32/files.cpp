// SPDX-License-Identifier: MIT
// The Windows backend's files: DOS names are the host's own (in the OEM code page), the
// area list file read with a check that it has not changed under the reader, find-first,
// and the board lock.
#include "backend.h"

#include <cstdio>
#include <cstring>

#include "platform.h"
#include "readhash.h"

namespace os {

using namespace win32;

// ---- The area list file ------------------------------------------------------------------

// What has been read of an open file, so that a later look can tell whether the file still
// holds it: a running hash of the bytes read (dos::read_hash) and their count. The re-read
// that answers the question is made only when the file shows a sign of a write: its size,
// last-write or change time differs from when it was last found unchanged. A second write
// within the same tick of the file times as the first leaves them as they were, so a stamp
// is trusted only once the clock, read before the stamp was taken, had passed it by
// stamp_slack (two seconds: the write time of a FAT volume has that granularity).
constexpr int read_slots = 8;
constexpr int64_t stamp_slack = 2 * 10000000LL;  // in the file times' 100 ns units

struct stamp {
    int64_t size, written, changed;
};

struct read_log {
    HANDLE h;           // nullptr for a free slot
    uint64_t hash;      // of every byte read so far
    int64_t count;      // bytes read so far
    bool settled;       // the stamp below can be trusted to show a write
    stamp last;         // when the file was last found unchanged
};

static read_log read_logs[read_slots];
static char check_buf[4096];

static read_log *log_of(int h)
{
    return h >= 0 && h < read_slots && read_logs[h].h ? &read_logs[h] : nullptr;
}

static int64_t clock_now()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (int64_t)(((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime);
}

static bool stamp_of(HANDLE h, stamp *s)
{
    FILE_BASIC_INFO basic;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileSizeEx(h, &size))
        return false;
    s->size = size.QuadPart;
    s->written = basic.LastWriteTime.QuadPart;
    s->changed = basic.ChangeTime.QuadPart;
    return true;
}

static void take_stamp(read_log *r, const stamp &s, int64_t before)
{
    r->last = s;
    r->settled = before - s.written > stamp_slack && before - s.changed > stamp_slack;
}

// Only a disk file is a list file: a directory is refused by CreateFile itself, a device,
// a pipe or the console by its type. Others may write, rename or delete it meanwhile, and
// no child inherits it.
bool open_file(const char *dosname, size_t, int *handle)
{
    int slot = 0;
    while (slot < read_slots && read_logs[slot].h) slot++;
    if (slot == read_slots) return false;
    HANDLE h = CreateFileA(dosname, GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    int64_t before = clock_now();
    stamp s;
    if (GetFileType(h) != FILE_TYPE_DISK || !stamp_of(h, &s)) {
        CloseHandle(h);
        return false;
    }
    read_log *r = &read_logs[slot];
    r->h = h;
    r->hash = dos::read_hash_start;
    r->count = 0;
    take_stamp(r, s, before);
    *handle = slot;
    return true;
}

// The end of a file that has become shorter than what was read of it is a read error:
// the text just before the end may be a line cut in two.
bool read_file(int h, char *buf, size_t n, size_t *got)
{
    *got = 0;
    read_log *r = log_of(h);
    if (!r) return false;
    DWORD want = (DWORD)(n < 0x40000000 ? n : 0x40000000);
    DWORD k = 0;
    if (!ReadFile(r->h, buf, want, &k, nullptr)) return false;
    if (k > 0) {
        r->hash = dos::read_hash(r->hash, buf, k);
        r->count += k;
        *got = k;
        return true;
    }
    LARGE_INTEGER size;
    return !(GetFileSizeEx(r->h, &size) && size.QuadPart < r->count);
}

// The bytes read so far are read again from the start and hashed: a read at an offset
// moves the file pointer of a handle like this one, so it is put back after.
bool file_changed(int h)
{
    read_log *r = log_of(h);
    if (!r) return false;
    int64_t before = clock_now();
    stamp s;
    if (!stamp_of(r->h, &s)) return true;
    if (r->settled && s.size == r->last.size && s.written == r->last.written &&
        s.changed == r->last.changed)
        return false;
    if (s.size < r->count) return true;
    LARGE_INTEGER zero, at;
    zero.QuadPart = 0;
    if (!SetFilePointerEx(r->h, zero, &at, FILE_CURRENT)) return true;
    uint64_t v = dos::read_hash_start;
    int64_t done = 0;
    bool ok = true;
    while (ok && done < r->count) {
        DWORD want = sizeof check_buf;
        if ((int64_t)want > r->count - done) want = (DWORD)(r->count - done);
        OVERLAPPED o;
        memset(&o, 0, sizeof o);
        o.Offset = (DWORD)((uint64_t)done & 0xffffffffu);
        o.OffsetHigh = (DWORD)((uint64_t)done >> 32);
        DWORD k = 0;
        ok = ReadFile(r->h, check_buf, want, &k, &o) && k > 0;
        v = dos::read_hash(v, check_buf, k);
        done += k;
    }
    if (!SetFilePointerEx(r->h, at, nullptr, FILE_BEGIN)) return true;
    if (!ok || v != r->hash) return true;
    take_stamp(r, s, before);
    return false;
}

void close_file(int h)
{
    if (read_log *r = log_of(h)) {
        CloseHandle(r->h);
        r->h = nullptr;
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
// the host's find-first never returns a volume label.
bool find_first(const char *dosname, size_t, char *err, size_t errsize)
{
    static char why[512];
    err[0] = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(dosname, &fd);
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        return true;
    }
    DWORD e = GetLastError();
    if (!absent(e)) {
        error_text(e, why, sizeof why);
        snprintf(err, errsize, "cannot look up %s: %s", dosname, why);
    }
    return false;
}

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

lock_result lock_board(const char *dosname, size_t, char *err, size_t errsize)
{
    static wchar_t path[32768];
    static char why[512];
    err[0] = 0;
    HANDLE dir = CreateFileA(dosname, FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        error_text(e, why, sizeof why);
        snprintf(err, errsize, "cannot open %s: %s; %s", dosname, why, lock_fix(e));
        return lock_result::failed;
    }
    DWORD n = GetFinalPathNameByHandleW(dir, path, (DWORD)(sizeof path / sizeof *path),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    DWORD e = n == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    CloseHandle(dir);
    if (n == 0 || n >= sizeof path / sizeof *path) {
        error_text(e, why, sizeof why);
        if (names_unsupported(e)) {
            snprintf(err, errsize, "cannot name %s: %s", dosname, why);
            return lock_result::unsupported;
        }
        snprintf(err, errsize, "cannot name %s: %s; %s", dosname, why, lock_fix(e));
        return lock_result::failed;
    }
    CharUpperBuffW(path, n);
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
        snprintf(err, errsize, "cannot lock %s: %s; %s", dosname, why, lock_fix(e));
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
    snprintf(err, errsize, "cannot lock %s: %s; %s", dosname, why, lock_fix(e));
    return lock_result::failed;
}

}  // namespace os
