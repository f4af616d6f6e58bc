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

// ---- Standard files ----------------------------------------------------------------------

// Makes sure standard input, output and error are open, before anything else is opened: a
// closed one is opened on the null device, so that no file opened later takes its place
// (the area list read as keys, an area processor writing into a file it opened). Sets
// *outclosed to -1 when standard output was closed (all that is written to it is lost),
// else 0. Returns -1, or 0 when a closed one could not be opened.
int OSSTDOPEN(int *outclosed);

// ---- Files -------------------------------------------------------------------------------

// Names handed to the services below are DOS names whose first hostlen bytes came from the
// host in its own spelling (the working directory, a host PATH entry, a base directory in
// host form): those parts are looked for in that spelling first, and in any letter case
// only when it does not exist. The rest is DOS text, matched without regard to case.

// Opens the regular file that a DOS name maps to, read-only and not inherited by children.
// Returns a handle >= 0, or -1 when there is no such file, it is not a regular file, or it
// cannot be read. Never blocks (a FIFO is refused, not waited on).
int OSOPEN(const char *dosname, size_t hostlen);

// Reads up to n bytes. Returns the count, 0 at the end of the file, -1 on a read error.
long OSREAD(int h, char *buf, size_t n);

// Has the file changed under the reader? -1 when the bytes read from h so far are no longer
// what the file holds at their place (it was rewritten there, or became shorter); 0 when
// they still are, also when it only grew at its end or the same text was saved again.
// Cheap while the file shows no sign of a write.
int OSCHANGED(int h);

void OSCLOSE(int h);

// Does a DOS name map to an existing file or directory? -1 yes, 0 no. This is find-first
// with the attribute mask 0x37: plain, read-only, hidden, system, archive or directory.
// Also 0 when a directory on the way could not be searched (no permission, no descriptor
// left, an I/O error): err then holds the reason, which is empty otherwise.
int OSFINDFIRST(const char *dosname, size_t hostlen, char *err, size_t errsize);

// ---- The board lock ----------------------------------------------------------------------

// Takes an exclusive advisory lock on the directory a DOS name maps to, held until the
// process ends and not inherited by programs it runs. -1 when it is held now; 0 when another
// process holds it; 1 when it cannot be taken (the file system does not lock, or the
// directory cannot be opened), with the reason in err.
int OSLOCK(const char *dosname, size_t hostlen, char *err, size_t errsize);

// ---- Console -----------------------------------------------------------------------------

// Sets up standard output (unbuffered on a character device, 512-byte buffer otherwise),
// the keyboard (no echo, keys one at a time, when standard input is a terminal) and the
// handlers that put the terminal back however the process ends or stops. Called once,
// first. A sweep that is not in the foreground of its terminal (a background job) leaves
// the terminal alone until it is brought to the foreground.
void OSCONINIT();

// Is a key waiting? -1 yes, 0 no. Never waits, and leaves the key for OSGETKEY. A
// background job has no key waiting.
int OSKBHIT();

// Reads one key without echo and without break processing (Ctrl-C is a key here), waiting
// for it. Returns the byte, or -1 when the input has ended: no key will ever come.
int OSGETKEY();

// Has the terminal gone? -1 when standard input is a terminal that has hung up (its end,
// seen by OSKBHIT or OSGETKEY), which is no answer of the operator's; 0 otherwise, also
// after the ordinary end of an input that is no terminal.
int OSHUNGUP();

// Flushes standard output, puts the terminal back and ends the process.
[[noreturn]] void OSEXIT(int status);

// ---- Program execution -------------------------------------------------------------------

// The current drive, 0 for A:, 2 for C:.
int OSCURDRIVE();

// The current directory of a drive (0 = A:) without drive and leading backslash, empty for
// the root. Returns -1 on success, 0 when the drive has none or it does not fit.
int OSCURDIR(int drive, char *buf, size_t size);

// How a program that ran came to its end. Its exit code is not among it: that is the
// program's own affair.
constexpr size_t OSWHATSIZE = 64;
struct OSEND {
    int signal;             // the signal that ended it; 0 when it ended by itself
    int core;               // -1 when it left a core dump
    int interrupt;          // -1 when the signal was a Ctrl-C or Ctrl-\ (SIGINT, SIGQUIT)
    char what[OSWHATSIZE];  // the signal's description ("Segmentation fault"); empty for 0
};

// Runs a program and waits for its end. fullname is the name the search found (hostlen as
// for the file services); argv and envp are what the program receives (argv[0] included). Returns -1 when it ran, with how it
// ended in *end; 0 when it could not be started, with the reason in err. Standard output is
// flushed first; the terminal is in its original mode meanwhile.
int OSEXEC(const char *fullname, size_t hostlen, char *const argv[], char *const envp[],
           OSEND *end, char *err, size_t errsize);

// ---- Random ------------------------------------------------------------------------------

// Fills buf with n bytes from the system's secure random source. -1 on success, 0 when
// the source failed (buf must then not be used).
int OSRANDOM(void *buf, size_t n);
