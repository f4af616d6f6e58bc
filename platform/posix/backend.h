// SPDX-License-Identifier: MIT
// What the pieces of the POSIX backend share among themselves (not part of the interface):
// the cached name lookup (over the drive map of dosnames/), the run of a DOS program, and
// the terminal's hand-over to a child.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

#include "dosname.h"
#include "drivemap.h"
#include "platform.h"

namespace posix {

// The length of the entry of the colon-separated PATH at p (up to its colon, or with the
// next entry for a drive letter's entry such as D:\BIN or D:BIN); *split is set when p is a
// one-letter entry taken apart from the next because its letter names no drive of the map.
size_t entry_length(const char *p, bool *split);

// Does PATH hold such a split entry? Then note[size] says which, for the operator.
bool path_split(char *note, size_t size);

// Why a directory question went unanswered, for the search's failure line: the reason and
// its errno value.
struct lookup_failure {
    char why[os::path_size + 64];
    int err;
};

// Maps a DOS name to a host path through the find-first answer cache; *why takes the
// reason when it is unanswered, and *note is the room kept with the answer (nullptr when it
// is not kept).
dos::map_result look_up(const char *dosname, size_t hostlen, char *host, size_t size,
                        lookup_failure *why, unsigned char **note);

// Forgets the cached answers (the drive map or the working directory's drive changed, or a
// start showed an answer stale).
void forget_lookups();

// May the host program at host be started? Not when a DOS program could have written it
// (see run.cpp); why[size] then says so and what to do. note is the room kept with the
// search's answer for the file (or nullptr), where the verdict is kept while the file and
// its directories are unchanged.
bool may_start(const char *host, unsigned char *note, char *why, size_t size);

// msgsweep's run of a found DOS program in the DOS session: the call of run_program for a
// program whose kind is dos. Arguments as os::run_program's, with the host path the search
// found and the child's environment strings.
bool run_dos_program(const os::program &p, const char *host, char *const *envp,
                     os::ending *end, char *err, size_t errsize);

// The signals the sweep gave a handler, which every area processor gets back at their
// defaults; those it was started with ignored have none and stay ignored (see
// os::console_init).
struct child_signals {
    const int *handled;
    int nhandled;
};
child_signals signals_for_child();

// Before a child starts: standard output and error flushed, the terminal in its own mode,
// and termination requests held back until the child has ended. False when one came in
// already: no child is started then.
bool child_starting();

// The child pid, waited for, has stopped by signal sig. A child in a process group of its
// own that held the terminal, or stopped for want of it, stops the sweep's own job with it,
// as a shell's job would stop; when the sweep is continued, so is the child (with the
// terminal again when the sweep has it). Any other stop is left to whoever made it.
void child_stopped(pid_t pid, int sig);

// After the child ended (or did not start): a termination request that came in meanwhile
// is acted on now; else the keyboard mode is back.
void child_ended();

}  // namespace posix
