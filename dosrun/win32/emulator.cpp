// SPDX-License-Identifier: MIT
// Starting, watching and ending DOSBox on Windows, and the session's private directory: a
// job object ties the emulator's life to this process's, an ACL keeps the directory the
// user's, and a lock file held without sharing tells a live session's directory from a
// killed one's.
#include "emulator.h"

#include "win.h"
#include <bcrypt.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace win32::emulator {

namespace {

const wchar_t dir_prefix[] = L"msgsweep-dos.";
constexpr size_t dir_suffix = 6;  // the random letters after the prefix
const wchar_t lock_name[] = L"lock";

// path in the OEM code page, as the rest of the Windows backend writes text, for messages.
const char *narrow(const wchar_t *w)
{
    static char buf[path_max * 2];
    int n = WideCharToMultiByte(CP_OEMCP, 0, w, -1, buf, (int)sizeof buf, nullptr, nullptr);
    if (n <= 0) snprintf(buf, sizeof buf, "(a name that cannot be shown)");
    return buf;
}

bool is_file(const wchar_t *p)
{
    DWORD a = GetFileAttributesW(p);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The value of an environment variable, false when unset, empty or too long.
bool env_value(const wchar_t *name, wchar_t *out, size_t size)
{
    DWORD n = GetEnvironmentVariableW(name, out, (DWORD)size);
    return n > 0 && n < size;
}

// name in one of PATH's absolute entries (C:\... or \\server\...).
bool along_path(const wchar_t *name, wchar_t *out, size_t size)
{
    static wchar_t path[32768];
    if (!env_value(L"PATH", path, sizeof path / sizeof *path)) return false;
    for (wchar_t *at = path; *at;) {
        size_t n = wcscspn(at, L";");
        wchar_t keep = at[n];
        at[n] = 0;
        bool absolute = (at[0] && at[1] == L':' && (at[2] == L'\\' || at[2] == L'/')) ||
                        (at[0] == L'\\' && at[1] == L'\\');
        if (absolute) {
            size_t l = wcslen(at);
            const wchar_t *sep = l && (at[l - 1] == L'\\' || at[l - 1] == L'/') ? L"" : L"\\";
            if (join(out, size, at, sep, name) && is_file(out)) return true;
        }
        at[n] = keep;
        at += n;
        if (*at) at++;
    }
    return false;
}

// The user's SID, in a buffer of the caller's.
PSID user_sid(unsigned char *buf, DWORD size)
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD n = 0;
    bool ok = GetTokenInformation(token, TokenUser, buf, size, &n);
    CloseHandle(token);
    return ok ? ((TOKEN_USER *)buf)->User.Sid : nullptr;
}

// A security descriptor that gives the user alone full access, inherited by everything
// made inside, and none from the parent directory: owner the user, DACL protected.
struct owner_only {
    unsigned char token_user[256];
    unsigned char acl[256];
    SECURITY_DESCRIPTOR sd;
    SECURITY_ATTRIBUTES sa;
};

bool make_owner_only(owner_only *o)
{
    PSID sid = user_sid(o->token_user, sizeof o->token_user);
    if (!sid) return false;
    ACL *acl = (ACL *)o->acl;
    if (!InitializeAcl(acl, sizeof o->acl, ACL_REVISION) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               FILE_ALL_ACCESS, sid) ||
        !InitializeSecurityDescriptor(&o->sd, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&o->sd, sid, FALSE) ||
        !SetSecurityDescriptorDacl(&o->sd, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&o->sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
        return false;
    o->sa = {sizeof o->sa, &o->sd, FALSE};
    return true;
}

// Removes everything inside dir (not dir itself), depth first; a link or junction is removed
// as the entry it is, never followed. False when something stayed.
bool empty_tree(const wchar_t *dir, int depth)
{
    if (depth > 32) return false;
    wchar_t pattern[path_max], p[path_max];
    if (!join(pattern, path_max, dir, L"\\*")) return false;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool ok = true;
    do {
        const wchar_t *n = fd.cFileName;
        if (!wcscmp(n, L".") || !wcscmp(n, L"..")) continue;
        if (!join(p, path_max, dir, L"\\", n)) {
            ok = false;
            continue;
        }
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(p, fd.dwFileAttributes & ~(DWORD)FILE_ATTRIBUTE_READONLY);
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ok = empty_tree(p, depth + 1) && ok;
            ok = RemoveDirectoryW(p) && ok;
        } else {
            ok = DeleteFileW(p) && ok;
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return ok;
}

// Takes the lock of the directory dir: opens its lock file without sharing, making it
// when it is missing. nullptr when a live session holds it (or it cannot be had).
HANDLE take_lock(const wchar_t *dir, const SECURITY_ATTRIBUTES *sa, DWORD disposition)
{
    wchar_t p[path_max];
    if (!join(p, path_max, dir, L"\\", lock_name)) return nullptr;
    HANDLE h = CreateFileW(p, GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                           const_cast<SECURITY_ATTRIBUTES *>(sa), disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Removes dir, whose lock is held as lock: its contents but the lock, then the lock file
// and the directory. False when something stayed: the lock file stays too.
bool remove_locked(const wchar_t *dir, HANDLE lock)
{
    wchar_t pattern[path_max], p[path_max];
    bool ok = join(pattern, path_max, dir, L"\\*") && join(p, path_max, dir, L"\\", lock_name);
    if (ok) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(pattern, &fd);
        if (h != INVALID_HANDLE_VALUE) {
            wchar_t q[path_max];
            do {
                const wchar_t *n = fd.cFileName;
                if (!wcscmp(n, L".") || !wcscmp(n, L"..") || !_wcsicmp(n, lock_name)) continue;
                if (!join(q, path_max, dir, L"\\", n)) {
                    ok = false;
                    continue;
                }
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                    SetFileAttributesW(q, fd.dwFileAttributes & ~(DWORD)FILE_ATTRIBUTE_READONLY);
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                        ok = empty_tree(q, 1) && ok;
                    ok = RemoveDirectoryW(q) && ok;
                } else {
                    ok = DeleteFileW(q) && ok;
                }
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
    }
    // The lock file goes while still held (opened with DELETE access): no other session
    // can take it between, and none can make a new directory of this name while it exists.
    if (ok) {
        FILE_DISPOSITION_INFO del = {TRUE};
        ok = SetFileInformationByHandle(lock, FileDispositionInfo, &del, sizeof del);
    }
    CloseHandle(lock);
    return ok && RemoveDirectoryW(dir);
}

// The temporary directory of the user, without a backslash at the end.
bool temp_base(wchar_t *out, size_t size)
{
    DWORD n = GetTempPathW((DWORD)size, out);
    if (n == 0 || n >= size) return false;
    while (n > 3 && (out[n - 1] == L'\\' || out[n - 1] == L'/')) out[--n] = 0;
    return true;
}

}  // namespace

// The system's message for code, on one line.
bool join(wchar_t *out, size_t size, const wchar_t *a, const wchar_t *b, const wchar_t *c)
{
    size_t la = wcslen(a), lb = wcslen(b), lc = wcslen(c);
    if (la + lb + lc >= size) return false;
    wmemcpy(out, a, la);
    wmemcpy(out + la, b, lb);
    wmemcpy(out + la + lb, c, lc + 1);
    return true;
}

const char *why(unsigned long code)
{
    static char buf[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             (DWORD)code, 0, buf, sizeof buf, nullptr);
    while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == ' ' ||
                     buf[n - 1] == '.'))
        buf[--n] = 0;
    if (n == 0) snprintf(buf, sizeof buf, "error %lu", (unsigned long)code);
    return buf;
}

bool find_dosbox(wchar_t *out, size_t size, char *err, size_t errsize)
{
    wchar_t set[path_max];
    if (env_value(L"MSGSWEEP_DOSBOX", set, path_max)) {
        bool is_path = wcspbrk(set, L"\\/:") != nullptr;
        if (is_path ? (wcslen(set) < size && is_file(set) && (wcscpy(out, set), true))
                    : along_path(set, out, size))
            return true;
        snprintf(err, errsize, "MSGSWEEP_DOSBOX names %s, which is %s", narrow(set),
                 is_path ? "no program file" : "not found along PATH");
        return false;
    }
    if (along_path(L"dosbox.exe", out, size)) return true;
    const wchar_t *roots[] = {L"ProgramFiles(x86)", L"ProgramFiles"};
    for (const wchar_t *r : roots) {
        wchar_t base[path_max];
        if (env_value(r, base, path_max) && join(out, size, base, L"\\DOSBox-0.74-3\\DOSBox.exe") &&
            is_file(out))
            return true;
    }
    snprintf(err, errsize,
             "DOSBox is not installed: a DOS area processor runs under DOSBox (its 0.74-3 "
             "installer, from the DOSBox project's site, puts it in "
             "%%ProgramFiles(x86)%%\\DOSBox-0.74-3); or name its dosbox.exe in MSGSWEEP_DOSBOX");
    return false;
}

int remove_stale_dirs(const wchar_t *base)
{
    wchar_t tmp[path_max], pattern[path_max], dir[path_max];
    if (!base) {
        if (!temp_base(tmp, path_max)) return 0;
        base = tmp;
    }
    if (!join(pattern, path_max, base, L"\\", dir_prefix) || !join(pattern, path_max, pattern, L"*"))
        return 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        const DWORD a = fd.dwFileAttributes;
        if (!(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (wcslen(fd.cFileName) != wcslen(dir_prefix) + dir_suffix) continue;
        if (!join(dir, path_max, base, L"\\", fd.cFileName)) continue;
        // A lock nobody holds, or none yet: made here, so that the session making that
        // directory at this moment fails to take it and tries another name.
        HANDLE lock = take_lock(dir, nullptr, OPEN_EXISTING);
        if (!lock && GetLastError() == ERROR_FILE_NOT_FOUND) lock = take_lock(dir, nullptr, CREATE_NEW);
        if (!lock) continue;  // held by a live session
        if (remove_locked(dir, lock)) removed++;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return removed;
}

bool make_private_dir(const wchar_t *base, private_dir *d, char *err, size_t errsize)
{
    d->path[0] = 0;
    d->lock = nullptr;
    wchar_t tmp[path_max];
    if (!base) {
        if (!temp_base(tmp, path_max)) {
            snprintf(err, errsize, "cannot find the temporary directory (TEMP)");
            return false;
        }
        base = tmp;
    }
    remove_stale_dirs(base);
    static owner_only o;
    if (!make_owner_only(&o)) {
        snprintf(err, errsize, "cannot make the private directory's access list: %s",
                 why(GetLastError()));
        return false;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    DWORD last = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        unsigned char r[dir_suffix];
        if (BCryptGenRandom(nullptr, r, sizeof r, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
            snprintf(err, errsize, "cannot draw a name for the private directory");
            return false;
        }
        wchar_t suffix[dir_suffix + 1];
        for (size_t i = 0; i < dir_suffix; i++) suffix[i] = (wchar_t)letters[r[i] % 36];
        suffix[dir_suffix] = 0;
        if (!join(d->path, path_max, base, L"\\", dir_prefix) ||
            !join(d->path, path_max, d->path, suffix)) {
            snprintf(err, errsize, "the temporary directory's name is too long: %s", narrow(base));
            return false;
        }
        if (!CreateDirectoryW(d->path, &o.sa)) {
            last = GetLastError();
            if (last == ERROR_ALREADY_EXISTS) continue;
            break;
        }
        // A cleaner of another session may have taken this one's lock in between: then
        // that session removes it, and this one tries another name.
        HANDLE lock = take_lock(d->path, &o.sa, CREATE_NEW);
        if (lock) {
            d->lock = lock;
            return true;
        }
        last = GetLastError();
        if (last != ERROR_FILE_EXISTS && last != ERROR_SHARING_VIOLATION) {
            RemoveDirectoryW(d->path);
            break;
        }
    }
    snprintf(err, errsize, "cannot make a private directory in %s: %s", narrow(base), why(last));
    d->path[0] = 0;
    return false;
}

void remove_private_dir(private_dir *d)
{
    if (d->lock) remove_locked(d->path, (HANDLE)d->lock);
    d->lock = nullptr;
    d->path[0] = 0;
}

bool start(const wchar_t *exe, const wchar_t *args, const wchar_t *dir, const wchar_t *env,
           process *p, char *err, size_t errsize)
{
    *p = {nullptr, nullptr, 0};
    static wchar_t line[32768];
    size_t le = wcslen(exe), la = wcslen(args);
    if (le + la + 4 > sizeof line / sizeof *line || wcschr(exe, L'"')) {
        snprintf(err, errsize, "the emulator's command line is too long");
        return false;
    }
    swprintf(line, sizeof line / sizeof *line, L"\"%ls\"%ls%ls", exe, la ? L" " : L"", args);

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        snprintf(err, errsize, "cannot make a job object for the emulator: %s", why(GetLastError()));
        return false;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION lim = {};
    lim.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                           JOB_OBJECT_LIMIT_ACTIVE_PROCESS |
                                           JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    lim.BasicLimitInformation.ActiveProcessLimit = 1;
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &lim, sizeof lim)) {
        snprintf(err, errsize, "cannot set the emulator's job limits: %s", why(GetLastError()));
        CloseHandle(job);
        return false;
    }

    // Standard handles on NUL, the only handles it inherits.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE nul_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr);
    HANDLE nul_out = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, OPEN_EXISTING, 0, nullptr);
    if (nul_in == INVALID_HANDLE_VALUE || nul_out == INVALID_HANDLE_VALUE) {
        snprintf(err, errsize, "cannot open NUL for the emulator: %s", why(GetLastError()));
        if (nul_in != INVALID_HANDLE_VALUE) CloseHandle(nul_in);
        if (nul_out != INVALID_HANDLE_VALUE) CloseHandle(nul_out);
        CloseHandle(job);
        return false;
    }
    HANDLE handles[2] = {nul_in, nul_out};
    static unsigned char attr_buf[256];
    SIZE_T attr_size = sizeof attr_buf;
    auto *attrs = (LPPROC_THREAD_ATTRIBUTE_LIST)attr_buf;
    bool have_list = InitializeProcThreadAttributeList(attrs, 1, 0, &attr_size) &&
                     UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                               sizeof handles, nullptr, nullptr);
    // Without the list it would inherit every inheritable handle of this process.
    if (!have_list) {
        snprintf(err, errsize, "cannot limit the handles the emulator inherits: %s",
                 why(GetLastError()));
        CloseHandle(nul_in);
        CloseHandle(nul_out);
        CloseHandle(job);
        return false;
    }
    STARTUPINFOEXW si = {};
    si.StartupInfo.cb = sizeof si;
    // No window shown: DOSBox is a GUI program, which CREATE_NO_WINDOW does not hide (its
    // SDL window stays away only with SDL_VIDEODRIVER=dummy in its environment).
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = nul_in;
    si.StartupInfo.hStdOutput = nul_out;
    si.StartupInfo.hStdError = nul_out;
    si.lpAttributeList = attrs;
    PROCESS_INFORMATION pi = {};
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                  EXTENDED_STARTUPINFO_PRESENT;
    bool made = CreateProcessW(exe, line, nullptr, nullptr, TRUE, flags, (void *)env, dir,
                               &si.StartupInfo, &pi);
    DWORD code = GetLastError();
    DeleteProcThreadAttributeList(attrs);
    CloseHandle(nul_in);
    CloseHandle(nul_out);
    if (!made) {
        snprintf(err, errsize, "cannot start %s: %s", narrow(exe), why(code));
        CloseHandle(job);
        return false;
    }
    // Into the job before it runs an instruction: never a moment without the guard.
    if (!AssignProcessToJobObject(job, pi.hProcess)) {
        code = GetLastError();
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        CloseHandle(job);
        snprintf(err, errsize, "cannot put the emulator in its job object: %s", why(code));
        return false;
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    *p = {job, pi.hProcess, pi.dwProcessId};
    return true;
}

bool alive(const process &p)
{
    return p.handle && WaitForSingleObject((HANDLE)p.handle, 0) == WAIT_TIMEOUT;
}

void end(process *p)
{
    if (p->job) TerminateJobObject((HANDLE)p->job, 1);
    if (p->handle) {
        WaitForSingleObject((HANDLE)p->handle, 10000);
        CloseHandle((HANDLE)p->handle);
    }
    if (p->job) CloseHandle((HANDLE)p->job);
    *p = {nullptr, nullptr, 0};
}

waited wait_for_file(const wchar_t *dir, const wchar_t *name, unsigned long limit_ms,
                     const process *p)
{
    wchar_t file[path_max];
    if (!join(file, path_max, dir, L"\\", name)) return waited::timed_out;
    HANDLE change = FindFirstChangeNotificationW(
        dir, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    if (change == INVALID_HANDLE_VALUE) change = nullptr;
    const ULONGLONG deadline = GetTickCount64() + limit_ms;
    waited result = waited::timed_out;
    for (;;) {
        if (GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) {
            result = waited::appeared;
            break;
        }
        bool gone = p && p->handle && !alive(*p);
        if (gone) {
            result = waited::died;
            break;
        }
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) break;
        DWORD left = (DWORD)(deadline - now);
        HANDLE hs[2];
        DWORD n = 0;
        if (change) hs[n++] = change;
        if (p && p->handle) hs[n++] = (HANDLE)p->handle;
        if (!change && left > 50) left = 50;  // no notification: look again every 50 ms
        DWORD r = n ? WaitForMultipleObjects(n, hs, FALSE, left) : (Sleep(left), WAIT_TIMEOUT);
        if (change && r == WAIT_OBJECT_0 && !FindNextChangeNotification(change)) {
            FindCloseChangeNotification(change);
            change = nullptr;
        }
        if (r == WAIT_FAILED) break;
    }
    if (change) FindCloseChangeNotification(change);
    return result;
}

}  // namespace win32::emulator
