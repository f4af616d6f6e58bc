// SPDX-License-Identifier: MIT
// The operating-system services the sweep uses, in the DOS terms it was designed around:
// names are DOS names, programs receive a DOS command tail and environment block. Each
// host's backend (platform/<host>/) implements them and translates to its host; what two
// or more backends would write alike stands once in platform/common/.
#pragma once

#include <cstddef>
#include <cstdint>

// The chosen backend's sizes: os::path_size, os::path_list_size, os::env_block_size,
// os::checked_files, os::reread_size; and os::host_separator.
#include <hostlimits.h>

namespace os {

// ---- Start -------------------------------------------------------------------------------

// A run starts its host in three steps, each taken once and in this order, before any other
// service is used:
//   1. std_open       the standard files made safe, before anything else is opened
//   2. read_settings  the host's own settings, before any name is looked up
//   3. console_init   the console, before the listing is written, a key read or a program run
// Between steps 1 and 2 the sweep answers --help and --version, which need standard output
// alone: a bad setting (a drive map that names no directory) does not keep them from being
// answered.

// Step 1. Makes sure standard input, output and error are open, before anything else is
// opened: a closed one is opened on the null device, so that no file opened later takes its
// place (the area list read as keys, an area processor writing into a file it opened). Sets
// *out_closed when standard output was closed (all that is written to it is lost). False
// when a closed one could not be opened.
bool std_open(bool *out_closed);

// Step 2. Reads the settings of the host's own (POSIX: the drive map MSGSWEEP_DRIVES).
// False when one is bad, with the reason in err: the run ends then, before the area list
// file is opened. True otherwise, with err empty or holding a note for the operator on how
// a setting is taken (POSIX: a PATH entry read as two), which the run shows as a warning
// before it goes on. A host without such settings (DOS, Windows) answers true with err
// empty.
bool read_settings(char *err, size_t errsize);

// Step 3. Sets up standard output (unbuffered on a character device, 512-byte buffer
// otherwise), the keyboard (no echo, keys one at a time, when standard input is a
// terminal) and the handlers that put the terminal back however the process ends or stops.
// A sweep that is not in the foreground of its terminal (a background job) leaves the
// terminal alone until it is brought to the foreground.
void console_init();

// The part of the usage text (--help) that is the host's own: its settings, its exit
// statuses, an example in its own shell and where its manual is; lines ended by "\n".
const char *host_usage();

// ---- Environment -------------------------------------------------------------------------

// The value of the variable with exactly this name, or nullptr when it is not set.
const char *get_env(const char *name);

// The environment strings ("NAME=value") one at a time, in the order the program received
// them: start with *pos = 0; each call returns the next string and advances *pos, and
// returns nullptr after the last. (DOS walks its environment block in place; POSIX its
// environ array.)
const char *env_next(size_t *pos);

// The search list for programs in DOS form: entries separated by semicolons, in the host's
// order, into buf[size] (empty unless found).
enum class path_list {
    found,     // buf holds it
    none,      // the host has no search list (or an empty one)
    too_long,  // it is set but does not fit buf
};
path_list search_path(char *buf, size_t size);

// ---- Clock -------------------------------------------------------------------------------

struct date { int year, day, month; };
struct time_of_day { int minute, hour, hundredths, seconds; };

// Seconds since 1 January 1970.
int64_t now();

// The local calendar date and time of day of a time stamp (honours the host's time zone).
void local_time(int64_t t, date *d, time_of_day *tod);

// ---- Files -------------------------------------------------------------------------------

// A name handed to the services below and to run_program: a DOS name whose first hostlen
// bytes came from the host in its own spelling (the working directory, a host PATH entry, a
// base directory in host form). Those bytes are looked for in that spelling first, and in
// any letter case only when it does not exist; the rest is DOS text, matched without regard
// to case. A host whose names are DOS names (DOS, Windows) may ignore hostlen.
//   {"/srv/bbs\DUZOVE.BBS", 8}: /srv/bbs as the host spells it, then DUZOVE.BBS in any case
struct dos_name {
    const char *text;
    size_t hostlen;
};

// Is this text (n bytes) a name in the host's own spelling, to be kept as written and
// handed on as host-spelled bytes (dos_name::hostlen)? The sweep asks it of the base
// directory and of each entry of the search list; a name that is not is DOS text.
//   POSIX: "/srv/bbs" -> yes   "board" -> yes   "C:\BBS" -> no   "C:" -> no   "\BBS" -> no
bool host_form(const char *s, size_t n);

// Opens the regular file that a DOS name maps to, read-only and not inherited by children,
// and sets *h to its handle. False when there is no such file, it is not a regular file, it
// cannot be read, or checked_files files are open already. Never blocks (a FIFO is refused,
// not waited on).
bool open_file(const dos_name &name, int *h);

// Reads up to n bytes into buf and sets *got to the count, 0 at the end of the file. False
// on a read error, and at an end where the file has become shorter than what was read of
// it (the text just before it may be a line cut in two).
bool read_file(int h, char *buf, size_t n, size_t *got);

// Has the file changed under the reader? True when the bytes read from h so far are no
// longer what the file holds at their place (it was rewritten there, or became shorter);
// false when they still are, also when it only grew at its end or the same text was saved
// again. Cheap while the file shows no sign of a write. (The same for every host:
// platform/common/listcheck.*, over the backend's stamp of the file.)
bool file_changed(int h);

void close_file(int h);

// Where find_first found a name, in the host's own terms, handed on to run_program with the
// name so that the program started is the file the search found, not the name looked up
// anew. A host whose names are DOS names (DOS, Windows) leaves it empty.
struct found_file {
    char where[path_size];  // POSIX: the host path the name mapped to; else empty
    void *kept;             // POSIX: the backend's own facts kept with the search's answer
                            // for that file (what kind of program it is, whether it may
                            // be started), valid until the next find_first; else nullptr
};

// Does a DOS name map to an existing file or directory? This is find-first with the
// attribute mask 0x37: plain, read-only, hidden, system, archive or directory. On true,
// *where says where it was found. False also when a directory on the way could not be
// searched (no permission, no descriptor left, an I/O error): err then holds the reason; it
// is empty when the name simply does not exist.
bool find_first(const dos_name &name, found_file *where, char *err, size_t errsize);

// Makes the next find_first ask the host anew: a host that keeps the answers of one search
// for the next (POSIX on Linux) drops them. The sweep calls it when the start of a program
// it found failed as if the program were not there (run_result::unreachable).
void search_anew();

// ---- The board lock ----------------------------------------------------------------------

enum class lock_result {
    held,         // this process holds the lock now
    busy,         // another process holds it
    unsupported,  // the directory's file system cannot lock (POSIX: ENOLCK, EOPNOTSUPP):
                  // err holds the reason; a live run warns and goes on unguarded
    failed,       // it could not be taken for a reason of this machine's (the directory
                  // cannot be opened or found, no descriptor left): err holds the reason
                  // and then, after "; ", what to change; a live run ends before its first
                  // call, status 1
    no_locks,     // this host has no locks at all (DOS): the sweep goes on silently
};

// Takes an exclusive advisory lock on the directory a DOS name maps to, held until the
// process ends and not inherited by programs it runs.
//   held by another sweep                -> busy
//   ENOLCK from the file system          -> unsupported, "cannot lock /srv/bbs: No locks
//                                           available"
//   the directory is not readable (711)  -> failed, "cannot open /srv/bbs: Permission
//                                           denied; give the sweep's user read permission
//                                           on the base directory"
lock_result lock_board(const dos_name &name, char *err, size_t errsize);

// ---- Diagnostics -------------------------------------------------------------------------

// Is standard error the systemd journal's stream? True when JOURNAL_STREAM, which systemd
// sets for a service whose output goes to the journal, names the device and inode of
// standard error ("DEVICE:INODE" in decimal): a diagnostic line may then begin with its
// priority ("<3>" an error, "<4>" a warning), which the journal takes from it. False
// otherwise, and on hosts without a journal (DOS, Windows).
//   JOURNAL_STREAM=8:4711, standard error that stream     -> true
//   JOURNAL_STREAM unset, or standard error a file since   -> false
bool stderr_journal();

// The host's note on a file named in DOS form that does not exist, for the operator: how
// the host mapped the name, where that is likely not what was meant; into buf, empty when
// there is none.
//   POSIX, MSGSWEEP_DRIVES unset, {"C:\BBS\DUZOVE.BBS", 0}
//       -> "there is no drive map, so C: is the host's root directory /: set ..."
//   POSIX with a drive map, or a name in host form ({"/srv/bbs\DUZOVE.BBS", 8}) -> ""
//   DOS, Windows -> ""
void missing_note(const dos_name &name, char *buf, size_t size);

// ---- Console -----------------------------------------------------------------------------

// Is a key waiting? Never waits, and leaves the key for read_key. A background job has no
// key waiting.
bool key_waiting();

// Reads one key without echo and without break processing (Ctrl-C is a key here), waiting
// for it, into *key. False when the input has ended: no key will ever come.
bool read_key(unsigned char *key);

// Has the terminal gone? True when standard input is a terminal that has hung up (its end,
// seen by key_waiting or read_key), which is no answer of the operator's; false otherwise,
// also after the ordinary end of an input that is no terminal. (False always on a host
// without hang-ups.)
bool hung_up();

// Flushes standard output, puts the terminal back and ends the process.
[[noreturn]] void exit(int status);

// ---- Program execution -------------------------------------------------------------------

// The current drive, 0 for A:, 2 for C:; no_drive on a host whose working directory lies
// on none of its drives (POSIX with a drive map that does not hold it, Windows in a UNC
// directory such as \\server\share\BBS).
constexpr int no_drive = -1;
int current_drive();

// The current directory of a drive (0 = A:) without drive and leading backslash, empty for
// the root, into buf[size]; for no_drive, the working directory as the host names it (a
// name in host form). It is handed on as host-spelled bytes: on POSIX its components are
// separated by slashes, and a backslash in it is part of a name. False when the drive has
// none or it does not fit.
bool current_dir(int drive, char *buf, size_t size);

// The DOS command tail: a length byte, up to 126 characters of text, a carriage return.
constexpr size_t tail_size = 128;
constexpr size_t tail_text = 126;

// The length of a tail's text by its length byte, never more than tail_text (a byte past
// it, which DOS does not write, stands for tail_text).
//   0 -> 0     126 -> 126     127 -> 126     255 -> 126
inline size_t tail_length(unsigned len) { return len <= tail_text ? len : tail_text; }

// Appends a blank and the n bytes of word to the text of tail (*len bytes so far): false,
// with the tail as it was, when the text would pass tail_text. tail_end then writes its
// length byte and carriage return.
//   "", "/D" -> " /D"     " /D", "C:\MAIL" -> " /D C:\MAIL"
inline bool tail_append(unsigned char *tail, size_t *len, const char *word, size_t n)
{
    if (*len + 1 + n > tail_text) return false;
    tail[1 + *len] = ' ';
    for (size_t i = 0; i < n; i++) tail[2 + *len + i] = (unsigned char)word[i];
    *len += 1 + n;
    return true;
}
inline void tail_end(unsigned char *tail, size_t len)
{
    tail[0] = (unsigned char)len;
    tail[1 + len] = '\r';
}

// A program to run, in DOS form.
struct program {
    dos_name fullname;     // the name the search found (C:\BBS\RARUDU.EXE)
    const found_file *found;  // where find_first found it
    const char *name;      // the name searched for ("rarudu.exe"), where a host wants one
                           // for the program's own name (POSIX: argv[0])
    const unsigned char *tail;  // DOS command tail: length byte, text, carriage return
    const char *env;       // DOS environment block: strings each ended by a zero byte, one
                           // more zero byte, the word 1, the full name and its zero byte
    size_t envlen;         // its length in bytes
};

// How a program that ran came to its end, in terms the sweep can print whatever the host.
// Its exit code is not among it: that is the program's own affair.
constexpr size_t cause_size = 96;
struct ending {
    bool killed;     // the host ended it: a signal (POSIX), an exception (Windows), a
                     // critical error (DOS); false when it ended by itself (or stayed
                     // resident on DOS)
    bool interrupt;  // it was ended by the operator's own interrupt key (SIGINT, SIGQUIT;
                     // Ctrl-C or Ctrl-Break): not the area's failure
    int number;      // for killed: the signal number, exception code or error; else 0
    char cause[cause_size];  // for killed: what the report says after "ended by ", e.g.
                             // "signal 11 (Segmentation fault), core dumped"; else empty
};

// How run_program went.
enum class run_result {
    ran,          // it ran: *end says how it ended
    failed,       // it could not be started, or its run failed: err holds the reason, a
                  // text beginning "cannot run "
    unreachable,  // as failed, where the file found could not be reached at the start
                  // (POSIX: ENOENT, EACCES or ENOTDIR): the tree may have changed since the
                  // search, which the sweep then makes anew (search_anew) before it gives
                  // the area up
};

// Runs a program and waits for its end. Standard output is flushed first; the terminal is
// in its original mode meanwhile, and a sweep that had the terminal's foreground when the
// call began has it again after (a program that took it for a process group of its own
// gives it back).
run_result run_program(const program &p, ending *end, char *err, size_t errsize);

}  // namespace os
