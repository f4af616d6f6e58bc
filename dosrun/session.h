// SPDX-License-Identifier: MIT
// DOS programs run in one headless emulator session for the whole run of this process:
// dosrun/'s interface to its callers (msgsweep's backend, msgsweep-dosbox).
#pragma once

#include <cstddef>

#include "dosname.h"

namespace dosrun {

// One call of a DOS program.
struct call {
    const char *program;         // the program's host path
    const unsigned char *tail;   // the DOS command tail: length byte, text, carriage return
    char *const *env;            // the NAME=value strings MSGSWEEP_DOS_ENV picks from
    const dos::host_dir *dir;    // the host's directory questions, for the DOS names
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
// ended the session too. A call that failed before its program started for a reason an
// earlier call can cause (no memory or file handle left, an emulator that had ended) is
// made once more in a fresh emulator; after a failed start every later call fails at once
// with its line. The operator's interrupt, which ends the emulator with the program, is
// the call's end by Ctrl-C (end 1), and ends the session.
bool run(const call &c, const dos::drive_map &map, outcome *o, char *err, size_t errsize);

// Ends the session, if one runs: the emulator and its private directory are gone when it
// returns. (Ended also, by the emulator's supervisor, when this process ends in any way.)
void end();

}  // namespace dosrun
