// The operating-system services the sweep uses, in the DOS terms it was designed around.
// Each host has one backend source that implements them; the sweep includes no OS header.
#pragma once

#include <cstddef>
#include <cstdint>

// The host's own sizes: OSPATHSIZE (longest path, terminator included) and OSPATHLISTSIZE
// (longest search list of OSPATHLIST), from the backend's folder.
#include <oshost.h>

// ---- Environment -------------------------------------------------------------------------

// The value of the variable with exactly this name, or nullptr when it is not set.
const char *OSGETENV(const char *name);

// The environment strings as the program received them, ended by nullptr.
char *const *OSENVIRON();

// The search list for programs in DOS form: entries separated by semicolons, in the host's
// order. Fills buf and returns -1; returns 0 (buf empty) when the host has none or it does
// not fit.
int OSPATHLIST(char *buf, size_t size);

// ---- Clock -------------------------------------------------------------------------------

struct OSDATE { int year, day, month; };
struct OSTIME { int minute, hour, hundredths, seconds; };

// Seconds since 1 January 1970.
int64_t OSNOW();

// The local calendar date and time of day of a time stamp (honours the host's time zone).
void OSLOCAL(int64_t now, OSDATE *d, OSTIME *t);

// ---- Files -------------------------------------------------------------------------------

// Opens the regular file that a DOS name maps to, read-only and not inherited by children.
// Returns a handle >= 0, or -1 when there is no such file, it is not a regular file, or it
// cannot be read. Never blocks (a FIFO is refused, not waited on).
int OSOPEN(const char *dosname);

// Reads up to n bytes. Returns the count, 0 at the end of the file, -1 on a read error.
long OSREAD(int h, char *buf, size_t n);

void OSCLOSE(int h);

// Does a DOS name map to an existing file or directory? -1 yes, 0 no. This is find-first
// with the attribute mask 0x37: plain, read-only, hidden, system, archive or directory.
int OSFINDFIRST(const char *dosname);

// ---- Console -----------------------------------------------------------------------------

// Sets up standard output (unbuffered on a character device, 512-byte buffer otherwise),
// the keyboard (no echo, keys one at a time, when standard input is a terminal) and the
// handlers that put the terminal back however the process ends. Called once, first.
void OSCONINIT();

// Is a key waiting? -1 yes, 0 no. Never waits, and leaves the key for OSGETKEY.
int OSKBHIT();

// Reads one key without echo and without break processing (Ctrl-C is a key here).
// Returns the byte, or -1 when the input has ended: no key will ever come.
int OSGETKEY();

// Flushes standard output, puts the terminal back and ends the process.
[[noreturn]] void OSEXIT(int status);

// ---- Program execution -------------------------------------------------------------------

// The current drive, 0 for A:, 2 for C:.
int OSCURDRIVE();

// The current directory of a drive (0 = A:) without drive and leading backslash, empty for
// the root. Returns -1 on success, 0 when the drive has none or it does not fit.
int OSCURDIR(int drive, char *buf, size_t size);

// Runs a program and waits for its end. fullname is the DOS name the search found; argv and
// envp are what the program receives (argv[0] included). The program's own end status is
// not looked at. Returns -1 when it ran; 0 when it could not be started, with the reason in
// err. Standard output is flushed first; the terminal is in its original mode meanwhile.
int OSEXEC(const char *fullname, char *const argv[], char *const envp[], char *err,
           size_t errsize);

// ---- Random ------------------------------------------------------------------------------

// Fills buf with n bytes from the system's secure random source. -1 on success, 0 when
// the source failed (buf must then not be used).
int OSRANDOM(void *buf, size_t n);
