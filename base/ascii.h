// SPDX-License-Identifier: MIT
// The ASCII character classes of the sweep, the toolkit and the platform code: plain
// ASCII, the same in every run and under every locale.
#pragma once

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

}  // namespace ascii
