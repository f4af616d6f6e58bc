// SPDX-License-Identifier: MIT
// The Windows backend's program runs: an area processor started from its DOS command tail
// and environment block with CreateProcessW and waited for; a DOS program handed to the DOS
// session (rundos.cpp) instead, by its first bytes.
#include "backend.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform.h"
#include "progfile.h"

namespace win32 {

namespace {

// The child's command line: its name and the text of the DOS command tail, which on
// Windows is the command line itself, not quoted again; false when it does not fit.
//   name "rarudu.exe", tail text " /D C:\MAIL\A\ 100"  -> rarudu.exe /D C:\MAIL\A\ 100
bool command_line(const char *name, const unsigned char *tail, wchar_t *buf, size_t size)
{
    static char line[os::path_size + os::tail_size];
    size_t n = strlen(name);
    size_t len = os::tail_length(tail[0]);
    if (n + len >= sizeof line) return false;
    memcpy(line, name, n);
    memcpy(line + n, tail + 1, len);
    line[n + len] = 0;
    return from_oem(line, -1, buf, size);
}

// The child's environment block in Windows' form: the strings of the DOS block up to the
// empty one that ends them (the word 1 and the full name after it are DOS's own and no
// variable), each in UTF-16 and ended by a zero, and one more zero after the last. An OEM
// byte never becomes more than one UTF-16 unit, so a block that fitted the sweep's buffer
// fits this one.
wchar_t env_wide[os::env_block_size + 2];

bool environment(const char *block, size_t len)
{
    size_t k = 0;
    for (size_t at = 0; at < len && block[at];) {
        size_t n = strnlen(block + at, len - at);
        if (k + n + 2 > sizeof env_wide / sizeof *env_wide) return false;
        int w = MultiByteToWideChar(CP_OEMCP, 0, block + at, (int)n, env_wide + k,
                                    (int)(sizeof env_wide / sizeof *env_wide - k - 1));
        if (w <= 0) return false;
        k += (size_t)w;
        env_wide[k++] = 0;
        at += n + 1;
    }
    if (k == 0) env_wide[k++] = 0;
    env_wide[k] = 0;
    return true;
}

// Exception codes with which a process ends when it crashed. A fixed list, so that an
// ordinary exit(-1) (0xFFFFFFFF) is not taken for one.
const char *crash_name(DWORD code)
{
    static const struct {
        DWORD code;
        const char *name;
    } crashes[] = {
        {0xC0000005, "access violation"},
        {0xC0000006, "in-page error"},
        {0xC000001D, "illegal instruction"},
        {0xC0000025, "noncontinuable exception"},
        {0xC000008C, "array bounds exceeded"},
        {0xC000008D, "floating-point denormal operand"},
        {0xC000008E, "floating-point division by zero"},
        {0xC000008F, "floating-point inexact result"},
        {0xC0000090, "floating-point invalid operation"},
        {0xC0000091, "floating-point overflow"},
        {0xC0000092, "floating-point stack check"},
        {0xC0000093, "floating-point underflow"},
        {0xC0000094, "integer division by zero"},
        {0xC0000095, "integer overflow"},
        {0xC0000096, "privileged instruction"},
        {0xC00000FD, "stack overflow"},
        {0xC0000374, "heap corruption"},
        {0xC0000409, "fast fail"},
        {0x80000003, "breakpoint"},
        {0xC000013A, "Ctrl-C"},
    };
    for (const auto &c : crashes)
        if (c.code == code) return c.name;
    return nullptr;
}

// How a child ended, from its exit code: a crash's exception or the end by Ctrl-C, Ctrl-Break
// or a closed console (0xC000013A, the operator's own) is an end by the host; any other
// code is the child's own.
//   0xC0000005 -> killed, "exception 0xC0000005 (access violation)"
//   0xC000013A -> killed, interrupt        1, 0xFFFFFFFF -> not killed
void ended(DWORD code, os::ending *end)
{
    end->killed = end->interrupt = false;
    end->number = 0;
    end->cause[0] = 0;
    const char *name = crash_name(code);
    if (!name) return;
    end->killed = true;
    end->interrupt = code == 0xC000013A;
    end->number = (int)code;
    snprintf(end->cause, sizeof end->cause, "exception 0x%08lX (%s)", (unsigned long)code, name);
}

// The standard handles, for the child to inherit and nothing else: each one that is open,
// once, made inheritable. Returns how many were put into list.
int std_handles(HANDLE list[3])
{
    static const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    int n = 0;
    for (DWORD w : which) {
        HANDLE h = GetStdHandle(w);
        if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
        bool seen = false;
        for (int i = 0; i < n; i++) seen |= list[i] == h;
        if (seen || !SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) continue;
        list[n++] = h;
    }
    return n;
}

// Starts the program with cmdline and env, inheriting the standard handles alone. False
// with the error code in *err when it could not be started.
bool start(const wchar_t *app, wchar_t *cmdline, wchar_t *env, PROCESS_INFORMATION *pi,
           DWORD *err)
{
    static char attrs[256];  // one attribute: the handle list
    static HANDLE handles[3];
    STARTUPINFOEXW si;
    memset(&si, 0, sizeof si);
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.StartupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.StartupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    int n = std_handles(handles);
    SIZE_T size = sizeof attrs;
    LPPROC_THREAD_ATTRIBUTE_LIST list = (LPPROC_THREAD_ATTRIBUTE_LIST)attrs;
    bool listed = n > 0 && InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                            n * sizeof(HANDLE), nullptr, nullptr);
    if (n > 0 && !listed) {
        *err = GetLastError();
        return false;
    }
    si.lpAttributeList = listed ? list : nullptr;
    BOOL ok = CreateProcessW(app, cmdline, nullptr, nullptr, listed ? TRUE : FALSE,
                             EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, env,
                             nullptr, &si.StartupInfo, pi);
    *err = ok ? 0 : GetLastError();
    if (listed) DeleteProcThreadAttributeList(list);
    return ok;
}

size_t read_at(uint32_t at, unsigned char *buf, size_t n, void *ctx)
{
    HANDLE h = *(HANDLE *)ctx;
    DWORD got = 0;
    if (SetFilePointer(h, (LONG)at, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(h, buf, (DWORD)n, &got, nullptr))
        return 0;
    return got;
}

// What the program file is by its first bytes (dosrun/common/progfile.h): an MZ program
// without a PE header is a 16-bit DOS program, which 64-bit Windows cannot run at all, and
// which runs in the DOS session. A file that cannot be read is left to CreateProcessW.
// The verdict is kept while the path is the same and the file has the same attributes,
// creation and write times and size: a sweep asks about one program at every area, and
// reading it costs an open, some three round trips to the server under Wine.
dosrun::kind program_kind(const wchar_t *app)
{
    static struct {
        wchar_t path[os::path_size];
        WIN32_FILE_ATTRIBUTE_DATA seen;
        dosrun::kind kind;
        bool valid;
    } last;
    WIN32_FILE_ATTRIBUTE_DATA fa;
    bool seen = GetFileAttributesExW(app, GetFileExInfoStandard, &fa) != 0;
    if (seen && last.valid && !wcscmp(last.path, app) && !memcmp(&fa, &last.seen, sizeof fa))
        return last.kind;
    last.valid = false;
    HANDLE h = CreateFileW(app, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return dosrun::kind::host;
    dosrun::kind k = dosrun::program_kind(read_at, &h);
    CloseHandle(h);
    size_t n = wcslen(app);
    if (seen && n < os::path_size && !(fa.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        wmemcpy(last.path, app, n + 1);
        last.seen = fa;
        last.kind = k;
        last.valid = true;
    }
    return k;
}

// Can this process open path with any one of the rights?
bool may_open(const wchar_t *path, const DWORD *rights, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        HANDLE h = CreateFileW(path, rights[i], FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
    }
    return false;
}

// Could this user have written the program file app, or put another in its place: write,
// delete, re-own or re-permit the file, or delete, re-own or re-permit a directory on its
// path, or delete an entry of one? (What the DOS program could do with the user's rights
// on a drive the session mounts.)
bool user_could_write(const wchar_t *app)
{
    static const DWORD file_rights[] = {FILE_WRITE_DATA, FILE_APPEND_DATA, WRITE_DAC, WRITE_OWNER,
                                        DELETE};
    static const DWORD dir_rights[] = {DELETE, WRITE_DAC, WRITE_OWNER, FILE_DELETE_CHILD};
    static const DWORD root_rights[] = {FILE_DELETE_CHILD, WRITE_DAC, WRITE_OWNER};
    if (may_open(app, file_rights, sizeof file_rights / sizeof *file_rights)) return true;
    static wchar_t dir[os::path_size];
    size_t n = wcslen(app);
    if (n >= sizeof dir / sizeof *dir) return true;
    wmemcpy(dir, app, n + 1);
    for (;;) {
        wchar_t *slash = wcsrchr(dir, L'\\');
        if (!slash) return false;
        bool root = slash == dir + 2 && dir[1] == L':';
        slash[root ? 1 : 0] = 0;
        if (root) return may_open(dir, root_rights, sizeof root_rights / sizeof *root_rights);
        if (may_open(dir, dir_rights, sizeof dir_rights / sizeof *dir_rights)) return true;
    }
}

}  // namespace

}  // namespace win32

namespace os {

using namespace win32;

run_result run_program(const program &p, ending *end, char *err, size_t errsize)
{
    static wchar_t app[path_size];
    static wchar_t cmdline[path_size + tail_size];  // CreateProcessW may write into it
    static char why[512];
    err[0] = 0;
    ended(0, end);
    if (!from_oem(p.fullname.text, -1, app, sizeof app / sizeof *app) ||
        !command_line(p.name, p.tail, cmdline, sizeof cmdline / sizeof *cmdline)) {
        snprintf(err, errsize, "cannot run %s: the name is too long", p.fullname.text);
        return run_result::failed;
    }
    if (!environment(p.env, p.envlen)) {
        snprintf(err, errsize, "cannot run %s: the environment is too large", p.fullname.text);
        return run_result::failed;
    }

    dosrun::kind kind = program_kind(app);
    if (kind == dosrun::kind::dos)
        return run_dos_program(p, end, err, errsize) ? run_result::ran : run_result::failed;
    // Once a DOS program has run with a drive mounted writable, a Windows program there may
    // be its work: it starts only when this user could not have written it.
    if (kind == dosrun::kind::windows && dos_session_ran() &&
        dos_session_writes(p.fullname.text[0]) && p.fullname.text[1] == ':' &&
        user_could_write(app)) {
        snprintf(err, errsize, "cannot run %s: it is a Windows program on drive %c:, which the "
                 "DOS session of this sweep could write, and this user could have written it "
                 "(once a DOS program has run, a Windows program there is not started)",
                 p.fullname.text, p.fullname.text[0]);
        return run_result::failed;
    }

    child_starting();
    PROCESS_INFORMATION pi;
    DWORD code = 0;
    bool started = start(app, cmdline, env_wide, &pi, &code);
    DWORD status = 0;
    if (started) {
        CloseHandle(pi.hThread);
        WaitForSingleObject(pi.hProcess, INFINITE);
        if (!GetExitCodeProcess(pi.hProcess, &status)) status = 0;
        CloseHandle(pi.hProcess);
    }
    child_ended();

    if (!started) {
        error_text(code, why, sizeof why);
        snprintf(err, errsize, "cannot run %s: %s", p.fullname.text, why);
        return run_result::failed;
    }
    ended(status, end);
    return run_result::ran;
}

}  // namespace os
