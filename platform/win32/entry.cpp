// SPDX-License-Identifier: MIT
// The program's entry point on Windows: the raw command line in the OEM code page, less the
// program's name, divided into words by the project's own rules and handed to the sweep
// driver. The C runtime's own argument list is not used.
#include <cstdio>

#include "cmdline.h"
#include "main.h"
#include "platform.h"
#include "progname.h"
#include "start.h"

namespace {

// A Windows command line holds at most 32767 characters, each at most two bytes in the OEM
// code page: every word with its terminator, and a word for every two bytes, fit.
constexpr size_t line_size = 2 * 32768;
constexpr size_t word_bytes = 2 * line_size;
constexpr int max_words = (int)(line_size / 2 + 1);

char word_buf[word_bytes];
char *words[max_words + 2];
char program[] = "msgsweep";

}  // namespace

int main()
{
    const char *line = win32::start();
    words[0] = program;
    int n = 0;
    if (!line || !dos::split_command(win32::skip_program(line), word_buf, sizeof word_buf,
                                     words + 1, max_words, &n)) {
        fputs("msgsweep: the command line is too long\n", stderr);
        os::exit(1);
    }
    words[n + 1] = nullptr;
    os::exit(MAIN(n + 1, words));
}
