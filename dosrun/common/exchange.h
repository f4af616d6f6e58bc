// SPDX-License-Identifier: MIT
// The exchange with the resident launcher (launch.asm) through files of the private drive
// (REQ, ANS, OUT), and the emulator's configuration that starts the launcher.
#pragma once

#include <cstddef>

#include "dosname.h"

namespace dosrun::exchange {

constexpr size_t dos_dir_max = 66;   // the longest current directory, with "C:\"
constexpr size_t dos_name_max = 79;  // the longest full name of a program
constexpr size_t answer_size = 8;

// REQ: 'Q', the call's number (16 bits, low byte first), the tail's length and text, the
// program's and the directory's DOS names and the environment strings, each ended by a
// zero byte, and a zero byte after the last string. Its length in req[size], 0 when it does
// not fit.
//   seq 1, tail " /D" (3), C:\BBS\RARUDU.EXE, C:\BBS, "A=1\0" -> Q 01 00 03 " /D" ...
size_t request(char *req, size_t size, unsigned seq, const unsigned char *tail,
               const char *prog, const char *dir, const char *env, size_t envlen);

// ANS: 'A', the call's number, then 'R' with the exit code and function 4Dh's kind of end
// (0 to 3), or 'E' with the launcher's stage (PVODX) and the DOS error; two zero bytes.
// The launcher's first answer, when it is ready, is "A\0\0H" and four zero bytes.
bool ready(const unsigned char *a);
bool answer_of(const unsigned char *a, unsigned seq);

// The failure line of a refused call (a[3] == 'E'): the stage and the DOS error.
//   'X', 2, C:\BBS\RARUDU.EXE -> "cannot start C:\BBS\RARUDU.EXE: File not found"
void describe_refusal(int stage, int code, const char *prog, const char *cwd, char *err,
                      size_t errsize);

// The private drive: the highest letter the map leaves free (Z: is the emulator's own), or
// 0 when none is.
char private_letter(const dos::drive_map &drives);

// The emulator's configuration in conf[size]: the headless settings, the CPU core and the
// cycles, a mount line for every drive of the map (through mounts[d], plain host paths) and
// the private drive, secure mode, and the launcher started on the private drive. Its
// length, 0 when it does not fit.
size_t configuration(char *conf, size_t size, const char *core, const char *cycles,
                     const dos::drive_map &drives, const char *const *mounts, char letter,
                     const char *drive_dir);

// The launcher's image and the headless settings, built into the program (embed.cmake);
// an empty launcher when nasm was missing at build time.
extern const unsigned char launcher_com[];
extern const size_t launcher_com_size;
extern const char headless_conf[];

}  // namespace dosrun::exchange
