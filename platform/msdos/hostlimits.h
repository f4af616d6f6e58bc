// SPDX-License-Identifier: MIT
// Sizes and the name separator that are facts of DOS, for the platform interface;
// platform.h includes this file of the chosen backend as <hostlimits.h>.
#pragma once

#include <cstddef>

namespace os {

// Longest path, terminator included: a DOS full name has at most 79 characters.
constexpr size_t path_size = 80;

// Longest search list search_path hands over, terminator included. DOS sets PATH from a
// command line of at most 127 characters; this leaves room for a PATH made otherwise.
constexpr size_t path_list_size = 1024;

// The environment block the sweep builds for the area processor stays below this. DOS
// takes blocks up to 32 KB, but the sweep builds it in its one 64 KB segment, beside its
// own code, data, stack and copy of its environment.
constexpr size_t env_block_size = 8192;

// The files open_file keeps open at once, each with its change check (the sweep reads one,
// the area list), and the buffer that check reads them again through: small, in the one
// segment that is all the program's memory.
constexpr int checked_files = 2;
constexpr size_t reread_size = 512;

// The separator the search puts between a current directory and a PATH entry in host form:
// DOS's own.
constexpr char host_separator = '\\';

// The width that the sweep breaks its diagnostic lines to, between words, so that no line
// fills it: the screen's, 80 columns, where a longer line wraps inside a word (and one of
// exactly 80 leaves an empty line after it).
constexpr int diag_columns = 80;

}  // namespace os
