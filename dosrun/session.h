// SPDX-License-Identifier: MIT
// DOS programs on a POSIX host: a DOS program told from the host's own by its first bytes,
// and run in one headless DOSBox session that lasts for the whole run of this process.
#pragma once

#include <cstddef>

#include "searchcache.h"
#include "dosname.h"
#include "platform.h"

namespace posix::dos_session {

// What a program file is, by its first bytes.
enum class kind {
    host,     // anything else: started by execve as it is (ELF, a script, binfmt_misc's)
    dos,      // an MZ (or ZM) program without a PE header: a DOS program
    windows,  // an MZ program whose new header is "PE\0\0": a Windows program
};

// The kind of the program file at host. note[note_size] is room kept with the search's
// answer for that file (all zero at first, or nullptr): the verdict is kept there with the
// file's identity, so that the file is read once, not once per area, while it is unchanged.
constexpr size_t note_size = dos::note_size;
kind program_kind(const char *host, unsigned char *note);

// One call of a DOS program.
struct call {
    const char *program;         // the program's host path
    const unsigned char *tail;   // the DOS command tail: length byte, text, carriage return
    char *const *env;            // the NAME=value strings MSGSWEEP_DOS_ENV picks from
};

// How the DOS program ended: its exit code and function 4Dh's kind of end (0 by itself,
// 1 Ctrl-C, 2 a critical error, 3 staying resident).
struct outcome {
    int code;
    int end;
};

// Runs one call in this process's session, starting the emulator when none runs (the
// first call, or the first after a fault ended the last one). The program's standard
// output and error go to standard output when it has ended. The drive map gives the DOS
// drives; the program and the working directory must have DOS names on them. False with
// the reason in err: the call did not happen or did not finish; a fault of the emulator
// (it died, hung past the time limit, answered with a bad record, wrote too much) has then
// ended the session too.
bool run(const call &c, const dos::drive_map &map, outcome *o, char *err, size_t errsize);

// Ends the session, if one runs: the emulator and its private directory are gone when it
// returns. (Ended also, by the emulator's supervisor, when this process ends in any way.)
void end();

// msgsweep's run of a found DOS program in the session: the call of run_program for a
// program whose kind is dos. Arguments as os::run_program's, with the host path the search
// found and the child's environment strings.
bool run_program(const os::program &p, const char *host, char *const *envp, os::ending *end,
                 char *err, size_t errsize);

}  // namespace posix::dos_session
