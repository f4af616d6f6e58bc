// SPDX-License-Identifier: MIT
// The Windows backend's console: the console as a DOS keyboard (or a pipe or file as
// standard input), output in the OEM code page, the handler that puts the console back
// however the sweep ends, and its hand-over to a running area processor.
#include "backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace win32 {

namespace {

char out_buf[512];

// Is h the NUL device? Its device type, from ntdll (no import library for it here).
//   NUL (or /dev/null under Wine) -> yes   a console, a serial port -> no
bool null_device(HANDLE h)
{
    struct io_status { void *status; ULONG_PTR information; };
    struct device_info { DWORD type; ULONG characteristics; };
    using query_fn = LONG(WINAPI *)(HANDLE, io_status *, void *, ULONG, int);
    const int fs_device_information = 4;
    const DWORD file_device_null = 0x15;
    HMODULE nt = GetModuleHandleW(L"ntdll.dll");
    FARPROC proc = nt ? GetProcAddress(nt, "NtQueryVolumeInformationFile") : nullptr;
    if (!proc) return false;
    query_fn query;
    static_assert(sizeof query == sizeof proc, "function pointers of one size");
    memcpy(&query, &proc, sizeof query);
    io_status io{};
    device_info info{};
    return query(h, &io, &info, sizeof info, fs_device_information) >= 0 &&
           info.type == file_device_null;
}

// What standard input is, which decides how a waiting key is seen.
enum input_kind { no_input, console, pipe, disk_file, device };
input_kind kind;
HANDLE key_in;
DWORD orig_mode;         // the console's input mode when the sweep started
DWORD key_mode;          // no echo, keys one at a time, Ctrl-C still a break
UINT orig_cp;            // the console's output code page when the sweep started
bool input_end;          // standard input has ended
int repeats;             // further presses of the key read last (console)
unsigned char repeat_key;
volatile LONG child_running;
volatile LONG at_prompt;  // a key is being read: Ctrl-C is one

void restore()
{
    if (kind == console) SetConsoleMode(key_in, orig_mode);
    if (orig_cp) SetConsoleOutputCP(orig_cp);
}

// Ctrl-C and Ctrl-Break while the area processor runs are the processor's: it shares the
// console and gets them too. Otherwise they, a console close, logoff or shutdown end the
// sweep as the host ends programs (exit code 0xC000013A), after the console is put back.
//
// While a key is read, Windows hands Ctrl-C over as a key (processed input is off). Wine's
// console on a terminal raises the Ctrl-C event all the same: it is taken for that key,
// which the prompt would ignore anyway.
BOOL WINAPI on_ctrl(DWORD event)
{
    if (child_running && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return TRUE;
    if (at_prompt && event == CTRL_C_EVENT) return TRUE;
    restore();
    return FALSE;
}

// The console shows the sweep's bytes in the OEM code page, as DOS did, and gets its own
// code page back at the end.
void oem_console()
{
    UINT cp = GetConsoleOutputCP();
    UINT oem = GetOEMCP();
    if (cp && cp != oem && SetConsoleOutputCP(oem)) orig_cp = cp;
}

input_kind input_of(HANDLE h)
{
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return no_input;
    DWORD mode;
    switch (GetFileType(h)) {
    case FILE_TYPE_CHAR: return GetConsoleMode(h, &mode) ? console : device;
    case FILE_TYPE_PIPE: return pipe;
    case FILE_TYPE_DISK: return disk_file;
    default: return no_input;
    }
}

// A console input record that is a key: pressed, with a character.
bool is_key(const INPUT_RECORD &r)
{
    return r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown &&
           r.Event.KeyEvent.uChar.AsciiChar != 0;
}

// Looks at the console input without taking a key. Records before the first key (key
// releases, shift keys alone, mouse and focus events) are no keys and are taken away, so
// that they do not pile up.
bool console_key()
{
    INPUT_RECORD r[16];
    for (;;) {
        DWORD n = 0;
        if (!PeekConsoleInputA(key_in, r, 16, &n) || n == 0) return false;
        DWORD i = 0;
        while (i < n && !is_key(r[i])) i++;
        if (i < n) return true;
        DWORD gone;
        if (!ReadConsoleInputA(key_in, r, n, &gone)) return false;
    }
}

// A pipe: a waiting byte is a waiting key; a pipe whose writer has gone has ended. Where the
// pipe cannot be asked (Wine's pipes answer no), no key is seen: the sweep never waits here.
bool pipe_key()
{
    DWORD avail = 0;
    if (PeekNamedPipe(key_in, nullptr, 0, nullptr, &avail, nullptr)) return avail > 0;
    if (GetLastError() == ERROR_BROKEN_PIPE) input_end = true;
    return false;
}

// A disk file: a key waits while the read position is short of the file's end.
bool file_key()
{
    LARGE_INTEGER size, at, zero;
    zero.QuadPart = 0;
    if (!GetFileSizeEx(key_in, &size) || !SetFilePointerEx(key_in, zero, &at, FILE_CURRENT))
        return false;
    return at.QuadPart < size.QuadPart;
}

// One key from the console, without echo and with Ctrl-C a key like any other; false when
// the console gives none.
bool read_console_key(unsigned char *key)
{
    SetConsoleMode(key_in, key_mode & ~(DWORD)ENABLE_PROCESSED_INPUT);
    InterlockedExchange(&at_prompt, 1);
    bool got = false;
    INPUT_RECORD r;
    DWORD n;
    while (!got && ReadConsoleInputA(key_in, &r, 1, &n) && n == 1) {
        if (!is_key(r)) continue;
        *key = (unsigned char)r.Event.KeyEvent.uChar.AsciiChar;
        repeats = r.Event.KeyEvent.wRepeatCount > 1 ? r.Event.KeyEvent.wRepeatCount - 1 : 0;
        repeat_key = *key;
        got = true;
    }
    InterlockedExchange(&at_prompt, 0);
    SetConsoleMode(key_in, key_mode);
    return got;
}

}  // namespace

void child_starting()
{
    fflush(stdout);
    fflush(stderr);
    restore();
    InterlockedExchange(&child_running, 1);
}

void child_ended()
{
    InterlockedExchange(&child_running, 0);
    if (kind == console) SetConsoleMode(key_in, key_mode);
    if (orig_cp) SetConsoleOutputCP(GetOEMCP());
}

}  // namespace win32

namespace os {

using namespace win32;

void console_init()
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    // A console (or another device) shows each character as it comes; what goes to NUL is
    // lost anyway, and written a character a time it costs a system call each.
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_CHAR &&
        !null_device(out)) {
        setvbuf(stdout, nullptr, _IONBF, 0);
        DWORD mode;
        if (GetConsoleMode(out, &mode)) oem_console();
    } else {
        setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
    }

    key_in = GetStdHandle(STD_INPUT_HANDLE);
    kind = input_of(key_in);
    if (kind == console && GetConsoleMode(key_in, &orig_mode)) {
        key_mode = (orig_mode & ~(DWORD)(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                   ENABLE_PROCESSED_INPUT;
        SetConsoleMode(key_in, key_mode);
    }
    SetConsoleCtrlHandler(on_ctrl, TRUE);
}

bool key_waiting()
{
    if (repeats > 0) return true;
    if (input_end) return false;
    switch (kind) {
    case console: return console_key();
    case pipe: return pipe_key();
    case disk_file: return file_key();
    default: return false;  // no input, or a device such as NUL that never holds a key
    }
}

bool read_key(unsigned char *key)
{
    if (repeats > 0) {
        repeats--;
        *key = repeat_key;
        return true;
    }
    if (input_end || kind == no_input) return false;
    fflush(stdout);
    bool got = false;
    if (kind == console) {
        got = read_console_key(key);
    } else {
        DWORD n = 0;
        got = ReadFile(key_in, key, 1, &n, nullptr) && n == 1;
    }
    if (!got) input_end = true;
    return got;
}

// A console has no hang-up that the sweep could see: a closed console ends the process
// through the control handler.
bool hung_up() { return false; }

void exit(int status)
{
    fflush(stdout);
    restore();
    std::exit(status);
}

}  // namespace os
