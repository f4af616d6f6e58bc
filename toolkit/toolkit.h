// The utility toolkit: the command-line switch lookup and a few general helpers.
// Results follow one convention: -1 for found (or set), 0 for not found (or clear).
#pragma once

#include <cstddef>

// ---- Switch lookup -----------------------------------------------------------------------

// A switch was found, but its value does not fit the caller's buffer (which is left empty).
constexpr int PARSELONG = 1;

// Hands the toolkit the program's argument list (argv[0] is the program and never a switch).
// Call once at start; the list must stay valid for the whole run.
void SETARGS(int argc, char *const *argv);

// Looks for the first argument that is a switch ("/" or "-" first) with letter c (a to z
// matching A to Z) and copies what follows the letter into s[size]. Returns -1 when found,
// 0 when not (s empty), PARSELONG when found but too long for s (s empty).
int PARSEN(int c, char *s, size_t size);

// PARSE('D', LINE) with the buffer's size taken from the array itself.
template <size_t N>
int PARSE(int c, char (&s)[N])
{
    return PARSEN(c, s, N);
}
