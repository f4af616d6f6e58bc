// Sizes that are facts of DOS, for the platform interface.
#pragma once

#include <cstddef>

// Longest path, terminator included: a DOS full name has at most 79 characters.
constexpr size_t OSPATHSIZE = 80;

// Longest search list OSPATHLIST hands over, terminator included. DOS sets PATH from a
// command line of at most 127 characters; this leaves room for a PATH made otherwise.
constexpr size_t OSPATHLISTSIZE = 1024;
