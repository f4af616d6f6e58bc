// SPDX-License-Identifier: MIT
// Sizes and the name separator that are facts of Windows hosts, for the platform interface;
// platform.h includes this file of the chosen backend as <hostlimits.h>.
#pragma once

#include <cstddef>

namespace os {

// Longest host path the sweep keeps, terminator included. The file functions it uses take
// names of up to MAX_PATH (260) characters; a longer one is refused by the system, so this
// bound only has to hold what the search builds before the system is asked.
constexpr size_t path_size = 4096;

// Longest search list search_path hands over, terminator included: the longest value an
// environment variable can have (32,767 characters).
constexpr size_t path_list_size = 32767 + 1;

// The environment block the sweep builds for a child stays below this. Windows sets no
// limit on the whole block (DOS has its 8,192 bytes): this is only the buffer the sweep and
// the backend keep, 256 KiB; a block the system still refuses is reported as a start
// failure like any other.
constexpr size_t env_block_size = 256 * 1024;

// The files open_file keeps open at once, each with its change check (the sweep reads one,
// the area list), and the buffer that check reads them again through.
constexpr int checked_files = 8;
constexpr size_t reread_size = 4096;

// The separator the search puts between a current directory and a PATH entry in host form:
// Windows' own names are DOS names.
constexpr char host_separator = '\\';

// The width that the sweep breaks its diagnostic lines to, between words, so that no line
// fills it; 0, no breaking: a console wraps its own lines.
constexpr int diag_columns = 0;

}  // namespace os
