// The Windows backend of the platform layer: DOS names are the host's own, the console is
// the DOS keyboard, and the area processor is started with CreateProcessA and waited for.
#include "win.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dostime.h"
#include "platform.h"
#include "win32/host.h"

// ---- Environment -------------------------------------------------------------------------

const char *OSGETENV(const char *name) { return getenv(name); }

char *const *OSENVIRON() { return _environ; }

// Windows has no limit of DOS's kind: Wine alone adds some 1.4 KB to every environment.
size_t OSENVLIMIT() { return 0; }

// PATH is already in DOS form: it is handed over as it stands, semicolons and all. Quotes
// around an entry are not removed (DOS has none), so a quoted entry names no directory.
int OSPATHLIST(char *buf, size_t size)
{
    if (size) buf[0] = 0;
    const char *p = getenv("PATH");
    if (!p || !*p) return 0;
    size_t n = strlen(p);
    if (n >= size) return 0;
    memcpy(buf, p, n + 1);
    return -1;
}

// ---- Clock -------------------------------------------------------------------------------

int64_t OSNOW() { return (int64_t)time(nullptr); }

void OSLOCAL(int64_t now, OSDATE *d, OSTIME *t)
{
    time_t s = (time_t)now;
    struct tm tm;
    if (localtime_s(&tm, &s) != 0) memset(&tm, 0, sizeof tm);
    DOSTIME(tm, d, t);
}

// ---- Files -------------------------------------------------------------------------------

// The interface hands out small numbers; each stands for one open file handle here.
constexpr int FILESLOTS = 8;
static HANDLE FILES[FILESLOTS];

// Names from the list file and the console are DOS text in the OEM code page; the file
// functions take them so, byte for byte.
static void OEMNAMES() { SetFileApisToOEM(); }

// Only a disk file is a list file: a directory is refused by CreateFile itself, a device,
// a pipe or the console by its type. Others may write, rename or delete it meanwhile.
int OSOPEN(const char *dosname)
{
    int slot = 0;
    while (slot < FILESLOTS && FILES[slot]) slot++;
    if (slot == FILESLOTS) return -1;
    HANDLE h = CreateFileA(dosname, GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return -1;
    }
    FILES[slot] = h;
    return slot;
}

static HANDLE FILEOF(int h) { return h >= 0 && h < FILESLOTS ? FILES[h] : nullptr; }

// The end of a file that has become shorter than what was read of it is a read error:
// the text just before the end may be a line cut in two.
long OSREAD(int h, char *buf, size_t n)
{
    HANDLE f = FILEOF(h);
    if (!f) return -1;
    DWORD want = (DWORD)(n < 0x40000000 ? n : 0x40000000);
    DWORD got = 0;
    if (!ReadFile(f, buf, want, &got, nullptr)) return -1;
    if (got > 0) return (long)got;
    LARGE_INTEGER size, at, zero;
    zero.QuadPart = 0;
    if (GetFileSizeEx(f, &size) && SetFilePointerEx(f, zero, &at, FILE_CURRENT) &&
        size.QuadPart < at.QuadPart)
        return -1;
    return 0;
}

void OSCLOSE(int h)
{
    if (HANDLE f = FILEOF(h)) {
        CloseHandle(f);
        FILES[h] = nullptr;
    }
}

// Find-first on the full name: any file or directory matches, whatever its attributes;
// the host's find-first never returns a volume label.
int OSFINDFIRST(const char *dosname)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(dosname, &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    FindClose(h);
    return -1;
}

// ---- Console -----------------------------------------------------------------------------

static char OUTBUF[512];

// What standard input is, which decides how a waiting key is seen.
enum INPUTKIND { NOINPUT, CONSOLE, PIPE, DISKFILE, DEVICE };
static INPUTKIND KIND;
static HANDLE KEYIN;
static DWORD ORIGMODE;           // the console's input mode when the sweep started
static DWORD KEYMODE;            // no echo, keys one at a time, Ctrl-C still a break
static UINT ORIGCP;              // the console's output code page when the sweep started
static int INPUTEND;             // standard input has ended
static int REPEATS;              // further presses of the key read last (console)
static int REPEATKEY;
static volatile LONG CHILDRUNNING;
static volatile LONG ATPROMPT;   // a key is being read: Ctrl-C is one

static void RESTORE()
{
    if (KIND == CONSOLE) SetConsoleMode(KEYIN, ORIGMODE);
    if (ORIGCP) SetConsoleOutputCP(ORIGCP);
}

// Ctrl-C and Ctrl-Break while the area processor runs are the processor's: it shares the
// console and gets them too. Otherwise they, a console close, logoff or shutdown end the
// sweep as the host ends programs, after the console is put back.
//
// While a key is read, Windows hands Ctrl-C over as a key (processed input is off). Wine's
// console on a terminal raises the Ctrl-C event all the same: it is taken for that key,
// which the prompt would ignore anyway.
static BOOL WINAPI ONCTRL(DWORD event)
{
    if (CHILDRUNNING && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return TRUE;
    if (ATPROMPT && event == CTRL_C_EVENT) return TRUE;
    RESTORE();
    return FALSE;
}

// The console shows the sweep's bytes in the OEM code page, as DOS did, and gets its own
// code page back at the end.
static void OEMCONSOLE()
{
    UINT cp = GetConsoleOutputCP();
    UINT oem = GetOEMCP();
    if (cp && cp != oem && SetConsoleOutputCP(oem)) ORIGCP = cp;
}

static INPUTKIND INPUTOF(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return NOINPUT;
    DWORD mode;
    switch (GetFileType(h)) {
    case FILE_TYPE_CHAR: return GetConsoleMode(h, &mode) ? CONSOLE : DEVICE;
    case FILE_TYPE_PIPE: return PIPE;
    case FILE_TYPE_DISK: return DISKFILE;
    default: return NOINPUT;
    }
}

void OSCONINIT()
{
    OEMNAMES();
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_CHAR) {
        setvbuf(stdout, nullptr, _IONBF, 0);
        DWORD mode;
        if (GetConsoleMode(out, &mode)) OEMCONSOLE();
    } else {
        setvbuf(stdout, OUTBUF, _IOFBF, sizeof OUTBUF);
    }

    KEYIN = GetStdHandle(STD_INPUT_HANDLE);
    KIND = INPUTOF(KEYIN);
    if (KIND == CONSOLE && GetConsoleMode(KEYIN, &ORIGMODE)) {
        KEYMODE = (ORIGMODE & ~(DWORD)(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                  ENABLE_PROCESSED_INPUT;
        SetConsoleMode(KEYIN, KEYMODE);
    }
    SetConsoleCtrlHandler(ONCTRL, TRUE);
}

// A console input record that is a key: pressed, with a character.
static int ISKEY(const INPUT_RECORD &r)
{
    return r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown &&
           r.Event.KeyEvent.uChar.AsciiChar != 0;
}

// Looks at the console input without taking a key. Records before the first key (key
// releases, shift keys alone, mouse and focus events) are no keys and are taken away, so
// that they do not pile up.
static int CONSOLEKEY()
{
    INPUT_RECORD r[16];
    for (;;) {
        DWORD n = 0;
        if (!PeekConsoleInputA(KEYIN, r, 16, &n) || n == 0) return 0;
        DWORD i = 0;
        while (i < n && !ISKEY(r[i])) i++;
        if (i < n) return -1;
        DWORD gone;
        if (!ReadConsoleInputA(KEYIN, r, n, &gone)) return 0;
    }
}

// A pipe: a waiting byte is a waiting key; a pipe whose writer has gone has ended. Where the
// pipe cannot be asked (Wine's pipes answer no), no key is seen: the sweep never waits here.
static int PIPEKEY()
{
    DWORD avail = 0;
    if (PeekNamedPipe(KEYIN, nullptr, 0, nullptr, &avail, nullptr)) return avail > 0 ? -1 : 0;
    if (GetLastError() == ERROR_BROKEN_PIPE) INPUTEND = 1;
    return 0;
}

// A disk file: a key waits while the read position is short of the file's end.
static int FILEKEY()
{
    LARGE_INTEGER size, at, zero;
    zero.QuadPart = 0;
    if (!GetFileSizeEx(KEYIN, &size) || !SetFilePointerEx(KEYIN, zero, &at, FILE_CURRENT)) return 0;
    return at.QuadPart < size.QuadPart ? -1 : 0;
}

int OSKBHIT()
{
    if (REPEATS > 0) return -1;
    if (INPUTEND) return 0;
    switch (KIND) {
    case CONSOLE: return CONSOLEKEY();
    case PIPE: return PIPEKEY();
    case DISKFILE: return FILEKEY();
    default: return 0;  // no input, or a device such as NUL that never holds a key
    }
}

// One key from the console, without echo and with Ctrl-C a key like any other.
static int READCONSOLEKEY()
{
    SetConsoleMode(KEYIN, KEYMODE & ~(DWORD)ENABLE_PROCESSED_INPUT);
    InterlockedExchange(&ATPROMPT, 1);
    int key = -1;
    INPUT_RECORD r;
    DWORD n;
    while (key < 0 && ReadConsoleInputA(KEYIN, &r, 1, &n) && n == 1) {
        if (!ISKEY(r)) continue;
        key = (unsigned char)r.Event.KeyEvent.uChar.AsciiChar;
        REPEATS = r.Event.KeyEvent.wRepeatCount > 1 ? r.Event.KeyEvent.wRepeatCount - 1 : 0;
        REPEATKEY = key;
    }
    InterlockedExchange(&ATPROMPT, 0);
    SetConsoleMode(KEYIN, KEYMODE);
    return key;
}

int OSGETKEY()
{
    if (REPEATS > 0) {
        REPEATS--;
        return REPEATKEY;
    }
    if (INPUTEND || KIND == NOINPUT) return -1;
    fflush(stdout);
    int key = -1;
    if (KIND == CONSOLE) {
        key = READCONSOLEKEY();
    } else {
        unsigned char c;
        DWORD got = 0;
        if (ReadFile(KEYIN, &c, 1, &got, nullptr) && got == 1) key = c;
    }
    if (key < 0) INPUTEND = 1;
    return key;
}

void OSEXIT(int status)
{
    fflush(stdout);
    RESTORE();
    exit(status);
}

// ---- Program execution -------------------------------------------------------------------

const char *OSCOMMANDLINE() { return GetCommandLineA(); }

// The working directory as the system has it, e.g. C:\BBS; 0 when it does not fit.
static int WORKDIR(char *buf, size_t size)
{
    DWORD n = GetCurrentDirectoryA((DWORD)size, buf);
    return n > 0 && n < size ? -1 : 0;
}

// The drive of a full name: 0 for A:, -1 for none (a UNC name such as \\server\share).
static int DRIVEOF(const char *full)
{
    char c = full[0];
    if (full[1] != ':') return -1;
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

// A working directory without a drive letter (UNC) has no DOS drive: C: stands for the
// current drive then, and its current directory is not searched (OSCURDIR fails for it).
int OSCURDRIVE()
{
    static char cwd[OSPATHSIZE];
    if (!WORKDIR(cwd, sizeof cwd)) return 2;
    int d = DRIVEOF(cwd);
    return d >= 0 ? d : 2;
}

// The system keeps a current directory for every drive; for one other than the working
// directory's, the full name of "X:." asks for it.
//   working directory C:\BBS\FILES -> drive C: BBS\FILES     C:\ -> drive C: (empty)
int OSCURDIR(int drive, char *buf, size_t size)
{
    static char full[OSPATHSIZE];
    if (drive < 0 || drive >= 26) return 0;
    if (!WORKDIR(full, sizeof full)) return 0;
    if (DRIVEOF(full) != drive) {
        const char rel[] = {(char)('A' + drive), ':', '.', 0};
        DWORD n = GetFullPathNameA(rel, (DWORD)sizeof full, full, nullptr);
        if (n == 0 || n >= sizeof full || DRIVEOF(full) != drive) return 0;
    }
    if (full[2] != '\\') return 0;
    size_t n = strlen(full + 3);
    if (n >= size) return 0;
    memcpy(buf, full + 3, n + 1);
    return -1;
}

// The system's own text for an error, without its closing line break and full stop, and
// with "the program" where the text has a place for a name.
//   193 -> "the program is not a valid Win32 application"
static void SYSTEXT(DWORD code, char *buf, size_t size)
{
    static char text[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, text, (DWORD)sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.' ||
                     text[n - 1] == ' '))
        n--;
    text[n] = 0;
    if (n == 0) {
        snprintf(buf, size, "error %lu", (unsigned long)code);
        return;
    }
    size_t k = 0;
    for (const char *p = text; *p && k + 1 < size; p++) {
        if (p[0] == '%' && p[1] == '1') {
            int w = snprintf(buf + k, size - k, "the program");
            k = w > 0 && (size_t)w < size - k ? k + (size_t)w : size - 1;
            p++;
        } else {
            buf[k++] = *p;
        }
    }
    buf[k] = 0;
}

// The processor's command line: its name and the text of the DOS command tail, which on
// Windows is the command line itself, not quoted again. The tail's text is each value with
// one blank before it; the words handed over are those values split at their blanks, so
// joining them with one blank each gives the text back exactly.
//   [rarudu.exe] [/D] [C:\MAIL\A\] [100] [/D30] [/RX] -> rarudu.exe /D C:\MAIL\A\ 100 /D30 /RX
static int COMMANDLINE(char *const argv[], char *buf, size_t size)
{
    size_t k = 0;
    for (int i = 0; argv[i]; i++) {
        size_t n = strlen(argv[i]);
        if (k + (i > 0) + n >= size) return 0;
        if (i > 0) buf[k++] = ' ';
        memcpy(buf + k, argv[i], n);
        k += n;
    }
    buf[k] = 0;
    return -1;
}

// The environment the processor starts with: the sweep's own, whole. The sweep changes
// none of its strings, so the child inherits the process's block as it stands, which also
// keeps the hidden "=C:" strings that carry each drive's current directory.
static void *ENVIRONMENTBLOCK(char *const[]) { return nullptr; }

// Exception codes with which a process ends when it crashed. A fixed list, so that an
// ordinary exit(-1) (0xFFFFFFFF) or an end by Ctrl-C (0xC000013A) is not taken for one.
static const char *CRASHNAME(DWORD code)
{
    static const struct { DWORD code; const char *name; } crashes[] = {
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
    };
    for (const auto &c : crashes)
        if (c.code == code) return c.name;
    return nullptr;
}

// The standard handles, for the child to inherit and nothing else: each one that is open,
// once, made inheritable. Returns how many were put into list.
static int STDHANDLES(HANDLE list[3])
{
    static const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    int n = 0;
    for (DWORD w : which) {
        HANDLE h = GetStdHandle(w);
        if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
        int seen = 0;
        for (int i = 0; i < n; i++) seen |= list[i] == h;
        if (seen || !SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) continue;
        list[n++] = h;
    }
    return n;
}

// Starts fullname with cmdline, inheriting the standard handles alone. 0 with the error
// code in *err when it could not be started.
static int START(const char *fullname, char *cmdline, void *env, PROCESS_INFORMATION *pi,
                 DWORD *err)
{
    static char attrs[256];  // one attribute: the handle list
    static HANDLE handles[3];
    STARTUPINFOEXA si;
    memset(&si, 0, sizeof si);
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.StartupInfo.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.StartupInfo.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    int n = STDHANDLES(handles);
    SIZE_T size = sizeof attrs;
    LPPROC_THREAD_ATTRIBUTE_LIST list = (LPPROC_THREAD_ATTRIBUTE_LIST)attrs;
    int listed = n > 0 && InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                 UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                           n * sizeof(HANDLE), nullptr, nullptr);
    if (n > 0 && !listed) {
        *err = GetLastError();
        return 0;
    }
    si.lpAttributeList = listed ? list : nullptr;
    BOOL ok = CreateProcessA(fullname, cmdline, nullptr, nullptr, listed ? TRUE : FALSE,
                             EXTENDED_STARTUPINFO_PRESENT, env, nullptr, &si.StartupInfo, pi);
    *err = ok ? 0 : GetLastError();
    if (listed) DeleteProcThreadAttributeList(list);
    return ok ? -1 : 0;
}

int OSEXEC(const char *fullname, char *const argv[], char *const envp[], char *err,
           size_t errsize)
{
    static char cmdline[OSPATHSIZE];  // CreateProcessA may write into it
    static char why[512];
    err[0] = 0;
    if (!COMMANDLINE(argv, cmdline, sizeof cmdline)) {
        snprintf(err, errsize, "cannot run %s: the command line is too long", fullname);
        return 0;
    }

    fflush(stdout);
    fflush(stderr);
    RESTORE();
    InterlockedExchange(&CHILDRUNNING, 1);
    PROCESS_INFORMATION pi;
    DWORD code = 0;
    int started = START(fullname, cmdline, ENVIRONMENTBLOCK(envp), &pi, &code);
    DWORD status = 0;
    if (started) {
        CloseHandle(pi.hThread);
        WaitForSingleObject(pi.hProcess, INFINITE);
        if (!GetExitCodeProcess(pi.hProcess, &status)) status = 0;
        CloseHandle(pi.hProcess);
    }
    InterlockedExchange(&CHILDRUNNING, 0);
    if (KIND == CONSOLE) SetConsoleMode(KEYIN, KEYMODE);
    if (ORIGCP) SetConsoleOutputCP(GetOEMCP());

    if (!started) {
        SYSTEXT(code, why, sizeof why);
        snprintf(err, errsize, "cannot run %s: %s", fullname, why);
        return 0;
    }
    // A crash leaves the area unprocessed, as an end by a signal does on POSIX.
    if (const char *crash = CRASHNAME(status)) {
        snprintf(err, errsize, "%s ended by exception 0x%08lX (%s)", fullname,
                 (unsigned long)status, crash);
        return 0;
    }
    return -1;
}
