// SPDX-License-Identifier: MIT
// The hash the change check (listcheck.h) keeps of what it has read of a file, to tell later
// whether the file still holds those bytes: 64-bit FNV-1a, continued over each stretch read.
// (Windows also names its board lock by the hash of a directory's name.)
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// The hash of no bytes.
constexpr uint64_t read_hash_start = 14695981039346656037ull;

// v continued over n more bytes.
inline uint64_t read_hash(uint64_t v, const char *buf, size_t n)
{
    for (size_t i = 0; i < n; i++) v = (v ^ (unsigned char)buf[i]) * 1099511628211ull;
    return v;
}

}  // namespace dos
