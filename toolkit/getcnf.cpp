// SPDX-License-Identifier: MIT
// The configuration lookup: a two-letter key in a stream of blank-separated tokens.
#include <cstring>

#include "ascii.h"
#include "toolkit.h"

namespace msgsweep {

using ascii::is_space;

// "AB=1 CD:two" gives, for CD, 3 with "two" at t + 3; for "ab" 0 (keys are exact).
// "CD:" alone and "CD" alone give 0, as does a key of more than two characters.
int get_config(FILE *fp, const char *s, char *t, size_t size)
{
    if (size < 4) return 0;
    rewind(fp);
    int c = 0;
    for (;;) {
        do c = getc(fp);
        while (c != EOF && is_space(c));
        if (c == EOF) return 0;
        size_t n = 0;
        int fits = 1;
        for (; c != EOF && !is_space(c); c = getc(fp)) {
            if (n + 1 < size) t[n++] = (char)c;
            else fits = 0;
        }
        t[n] = 0;
        if (!fits || n < 3) continue;
        t[2] = 0;
        if (strcmp(t, s) == 0) return (int)strlen(t + 3);
    }
}

}  // namespace msgsweep
