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

}  // namespace dos
