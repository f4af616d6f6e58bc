// SPDX-License-Identifier: MIT
// Division of a raw command line into words: blanks separate, double quotes group, and a
// backslash before a double quote makes it literal.
#include "cmdline.h"

namespace dos {

// Spaces and tabs separate words; a run of them counts once. A double quote ends the word
// being collected and opens a quoted stretch, in which blanks belong to the word; the next
// double quote closes the stretch and ends that word. The quotes are dropped, and an empty
// pair yields no word. \" is a literal quote; any other backslash is an ordinary character.
//   /D100  /E30     -> [/D100] [/E30]
//   /A"MY LIST"     -> [/A] [MY LIST]
//   "/D 100"        -> [/D 100]
//   /A\"X\"Y        -> [/A"X"Y]
//   a""b            -> [a] [b]
//   C:\BBS\ "x y"   -> [C:\BBS\] [x y]
bool split_command(const char *line, char *buf, size_t size, char **words, int max,
                   int *count)
{
    size_t k = 0;    // bytes used in buf
    size_t w = 0;    // start of the word being collected
    int inword = 0;
    int inquote = 0;
    int n = 0;

    auto put = [&](char c) -> bool {
        if (k >= size) return false;
        if (!inword) {
            if (n >= max) return false;
            w = k;
            inword = 1;
        }
        buf[k++] = c;
        return true;
    };
    auto end = [&]() -> bool {
        if (!inword) return true;
        if (k >= size) return false;
        buf[k++] = 0;
        words[n++] = buf + w;
        inword = 0;
        return true;
    };

    for (const char *p = line; *p; p++) {
        char c = *p;
        if (c == '\\' && p[1] == '"') {
            if (!put('"')) return false;
            p++;
        } else if (c == '"') {
            if (!end()) return false;
            inquote = !inquote;
        } else if ((c == ' ' || c == '\t') && !inquote) {
            if (!end()) return false;
        } else if (!put(c)) {
            return false;
        }
    }
    if (!end()) return false;
    *count = n;
    return true;
}

}  // namespace dos
