// SPDX-License-Identifier: MIT
// Sizes and the name separator that are facts of POSIX hosts, for the platform interface;
// platform.h includes this file of the chosen backend as <hostlimits.h>.
#pragma once

#include <cstddef>

namespace os {

// Longest host path, terminator included (PATH_MAX on Linux).
constexpr size_t path_size = 4096;

// Longest search list search_path hands over, terminator included: the longest value an
// environment string can have on Linux (MAX_ARG_STRLEN, 128 KiB).
constexpr size_t path_list_size = 131072 + 1;

// The environment block the sweep builds for a child stays below this. POSIX sets no limit
// of its own here (DOS has its 8,192 bytes): this is only the buffer the sweep and the
// backend keep, 256 KiB; a block the kernel still refuses (E2BIG) is reported as a start
// failure like any other.
constexpr size_t env_block_size = 256 * 1024;

// The files open_file keeps open at once, each with its change check (the sweep reads one,
// the area list), and the buffer that check reads them again through.
constexpr int checked_files = 8;
constexpr size_t reread_size = 4096;

// The separator the search puts between a current directory and a PATH entry in host form,
// both of the host's spelling: POSIX separates its directories with a slash alone (a
// backslash is part of a name).
constexpr char host_separator = '/';

// The width that the sweep breaks its diagnostic lines to, between words, so that no line
// fills it; 0, no breaking: a terminal wraps its own lines, and the journal takes them whole.
constexpr int diag_columns = 0;

}  // namespace os
