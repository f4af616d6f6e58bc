// Division of a raw command line into words, for hosts that hand over the line whole.
#pragma once

#include <cstddef>

// Divides line into words, stored one after another (each terminated) in buf[size], with a
// pointer to each in words[max]. Returns the number of words, or -1 when they do not fit.
int SPLITCMD(const char *line, char *buf, size_t size, char **words, int max);
