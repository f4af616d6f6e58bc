// SPDX-License-Identifier: MIT
// The program's own name at the start of a Windows command line, which the entry point
// passes over before the rest is divided into words (platform/common/cmdline.h).
#pragma once

namespace win32 {

// The rest of a Windows command line after its first word, the program's own name, which
// has rules of its own: a name that begins with a double quote runs to the next double
// quote, backslashes included; any other runs to the first blank.
const char *skip_program(const char *line);

}  // namespace win32
