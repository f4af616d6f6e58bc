// Sizes that are facts of POSIX hosts, for the platform interface.
#pragma once

#include <cstddef>

// Longest host path, terminator included (PATH_MAX on Linux).
constexpr size_t OSPATHSIZE = 4096;

// Longest search list OSPATHLIST hands over, terminator included: the longest value an
// environment string can have on Linux.
constexpr size_t OSPATHLISTSIZE = 131072 + 1;
