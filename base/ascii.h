// SPDX-License-Identifier: MIT
// The ASCII character classes of the sweep, the toolkit and the platform code: plain
// ASCII, the same in every run and under every locale.
#pragma once

#include <cstddef>

namespace ascii {

// Blank of any kind: space, tab, newline, vertical tab, form feed, carriage return.
inline bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool is_alnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// a-z to A-Z; every other byte as it is.
inline int to_upper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// A-Z to a-z; every other byte as it is.
inline int to_lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Are the n bytes at a and b the same but for ASCII letter case? (Neither is read past n
// bytes, nor past a difference: a shorter string ends there.)
//   "Mail", "MAIL", 4 -> yes     "Mail", "Maik", 4 -> no     "ab", "AB", 1 -> yes
inline bool same_nocase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (to_upper((unsigned char)a[i]) != to_upper((unsigned char)b[i])) return false;
    return true;
}

}  // namespace ascii
