// Division of a raw command line into words, for hosts that hand over the line whole.
#pragma once

#include <cstddef>

// Divides line into words, stored one after another (each terminated) in buf[size], with a
// pointer to each in words[max]. Returns the number of words, or -1 when they do not fit.
int SPLITCMD(const char *line, char *buf, size_t size, char **words, int max);

// The rest of a Windows command line after its first word, the program's own name, which
// has rules of its own: a name that begins with a double quote runs to the next double
// quote, backslashes included; any other runs to the first blank.
const char *SKIPPROGRAM(const char *line);
