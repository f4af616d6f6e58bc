// SPDX-License-Identifier: MIT
// What the pieces of the Windows backend share among themselves (not part of the
// interface): text in the OEM code page, the system's error texts, and the console's
// hand-over to a running area processor.
#pragma once

#include "win.h"

#include "platform.h"

#include <cstddef>

namespace win32 {

// UTF-16 text to the OEM code page (bytes as DOS text has them) in out[size] and back;
// false when it does not fit (out is then empty). n is the input's length, -1 for a
// terminated string.
bool to_oem(const wchar_t *in, int n, char *out, size_t size);
bool from_oem(const char *in, int n, wchar_t *out, size_t size);

// The system's text for an error code, in the OEM code page, without its closing line
// break and full stop, with "the program" where the text has a place for a name.
void error_text(DWORD code, char *buf, size_t size);

// Before a child starts: output flushed, the console in its own mode, Ctrl-C and
// Ctrl-Break left to the child. After it ended: the sweep's console mode is back.
void child_starting();
void child_ended();

// Runs a DOS program (p.fullname, an MZ program without a PE header) in the DOS session
// (rundos.cpp): as run_program does, with "cannot run NAME under DOSBox: ..." when it could
// not run.
bool run_dos_program(const os::program &p, os::ending *end, char *err, size_t errsize);

// Has a DOS session run in this sweep, and does it mount the drive (a letter) writable?
bool dos_session_ran();
bool dos_session_writes(char drive);

}  // namespace win32
