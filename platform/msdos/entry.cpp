// SPDX-License-Identifier: MIT
// The DOS program's entry, called by the start-up code: the environment copied beside the
// program, the command tail of the program segment prefix divided into words and handed to
// the sweep driver.
#include <cstdio>

#include "backend.h"
#include "cmdline.h"
#include "int21.h"
#include "main.h"
#include "platform.h"

using namespace int21;

namespace {

constexpr size_t arg_buf_size = 256;
constexpr int arg_words = 64;

char arg_buf[arg_buf_size];
char *arg_list[arg_words + 1];

}  // namespace

extern "C" [[noreturn]] void dos_start()
{
    char *self = msdos::start();
    if (!self) {
        fputs("msgsweep: the environment does not fit beside the program\n", stderr);
        int21::exit(1);
    }

    // The command tail at PSP:80h: a length byte, the text, a carriage return.
    uint16_t psp = own_segment();
    char tail[os::tail_size];
    unsigned len = (unsigned)os::tail_length(peek(psp, 0x80));
    for (unsigned i = 0; i < len; i++) tail[i] = (char)peek(psp, (uint16_t)(0x81 + i));
    tail[len] = 0;
    arg_list[0] = self;
    int n = 0;
    if (!dos::split_command(tail, arg_buf, sizeof arg_buf, arg_list + 1, arg_words, &n)) n = 0;
    arg_list[n + 1] = nullptr;
    os::exit(MAIN(n + 1, arg_list));
}
