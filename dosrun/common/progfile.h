// SPDX-License-Identifier: MIT
// What a program file is, by its first bytes: the one verdict of every host that tells a
// DOS program from the host's own (the DOS session on POSIX, the refusal on Windows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace dosrun {

enum class kind {
    host,     // anything else: left to the host as it is (ELF, a script, a .COM image)
    dos,      // an MZ (or ZM) program without a PE header: a DOS program
    windows,  // an MZ program whose new header is "PE\0\0": a Windows program
};

// Reads n bytes of the file from offset at into buf: how many it read (fewer at its end).
using read_fn = size_t (*)(uint32_t at, unsigned char *buf, size_t n, void *ctx);

// The kind of the file read through read. An MZ header whose new-header offset (at 3Ch)
// leads to "PE\0\0" is a Windows program; any other MZ header a DOS program; anything else
// is the host's.
//   "MZ" ... lfanew -> "PE\0\0"   -> windows     "MZ" (short, or lfanew past the end) -> dos
//   "ZM" ...                      -> dos         "\x7f" "ELF", "#!", a .COM image   -> host
kind program_kind(read_fn read, void *ctx);

}  // namespace dosrun
