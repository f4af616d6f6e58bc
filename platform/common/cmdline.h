// SPDX-License-Identifier: MIT
// Division of a raw command line into words, for the backends that are handed the line
// whole: Windows its command line, DOS the command tail of its program segment prefix.
#pragma once

#include <cstddef>

namespace dos {

// Divides line into words, stored one after another (each terminated) in buf[size], with a
// pointer to each in words[max], and sets *count to their number. False when they do not
// fit.
bool split_command(const char *line, char *buf, size_t size, char **words, int max,
                   int *count);

}  // namespace dos
