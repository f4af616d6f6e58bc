// SPDX-License-Identifier: MIT
// Division of a raw command line into words, for hosts that hand over the line whole (the
// Windows backend divides its command line with it).
#pragma once

#include <cstddef>

namespace dos {

// Divides line into words, stored one after another (each terminated) in buf[size], with a
// pointer to each in words[max], and sets *count to their number. False when they do not
// fit.
bool split_command(const char *line, char *buf, size_t size, char **words, int max,
                   int *count);

// The rest of a Windows command line after its first word, the program's own name, which
// has rules of its own: a name that begins with a double quote runs to the next double
// quote, backslashes included; any other runs to the first blank.
const char *skip_program(const char *line);

}  // namespace dos
