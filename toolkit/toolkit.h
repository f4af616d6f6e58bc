// SPDX-License-Identifier: MIT
// The utility toolkit: the command-line switch lookup and a few general helpers, all in
// namespace msgsweep. Results follow one convention: -1 for found (or set), 0 for not found.
#pragma once

#include <cstddef>
#include <cstdio>

namespace msgsweep {

// ---- Switch lookup -----------------------------------------------------------------------

// A switch was found, but its value does not fit the caller's buffer (which is left empty).
constexpr int parse_too_long = 1;

// Hands the toolkit the program's argument list (argv[0] is the program and never a switch).
// Call once at start; the list must stay valid for the whole run.
void set_args(int argc, char *const *argv);

// Looks for the first argument that is a switch ("/" or "-" first) with letter c (a to z
// matching A to Z) and copies what follows the letter into s[size]. Returns -1 when found,
// 0 when not (s empty), parse_too_long when found but too long for s (s empty).
int parse_switch(int c, char *s, size_t size);

// PARSE('D', LINE) with the buffer's size taken from the array itself.
template <size_t N>
int PARSE(int c, char (&s)[N])
{
    return parse_switch(c, s, N);
}

// ---- Helpers -----------------------------------------------------------------------------

// Colour escapes are written only while this is not 0 (it starts at 0).
extern int ANSI;

// Looks for the first token "KEY?value" whose two-character key equals s exactly, in the
// stream fp (rewound first; tokens are separated by blanks, tabs and line ends). t[size]
// is the work buffer, at least 4 bytes. Returns the length of the value, which then stands
// at t + 3; 0 when there is none or it is empty. A token too long for t never matches.
int get_config(FILE *fp, const char *s, char *t, size_t size);

template <size_t N>
int GETCNF(FILE *fp, const char *s, char (&t)[N])
{
    return get_config(fp, s, t, N);
}

// Writes the ANSI escape selecting PC text colour n (bits 0-2 the colour, bit 3 bright)
// to standard output, when ANSI is not 0.
void AC(int n);

// Scrambles len bytes of s in place: even positions XOR the low byte of key, odd
// positions the high byte; an odd last byte is left alone. A second call undoes it.
// This hides text from a casual look; it is not encryption and protects nothing.
void CRYPT(char *s, int key, int len);

// Makes an eight-letter password of two four-letter words drawn from the system's secure
// random source. Returns a buffer that the next call overwrites, or nullptr when the
// random source failed (no password is made then).
char *GETPW();

// The word table: 1105 words of four letters A to Z, one after another, alphabetical.
extern const char pw_words[];
constexpr int pw_count = 1105;

}  // namespace msgsweep
