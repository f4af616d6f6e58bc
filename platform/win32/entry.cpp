// The program's entry point on Windows: the raw command line, less the program's name,
// divided into words by the project's own rules and handed to the sweep driver. The C
// runtime's own argument list is not used. No Windows header here: the sweep's names
// (such as OUT) are macros there.
#include <cstdio>

#include "cmdline.h"
#include "sweep.h"
#include "win32/host.h"

// A Windows command line holds at most 32767 characters: every word with its terminator,
// and a word for every two characters, fit.
constexpr size_t CMDLINESIZE = 32768;
constexpr size_t WORDBYTES = 2 * CMDLINESIZE;
constexpr int MAXWORDS = (int)(CMDLINESIZE / 2 + 1);

static char WORDBUF[WORDBYTES];
static char *WORDS[MAXWORDS + 2];
static char PROGRAM[] = "msgsweep";

int main()
{
    WORDS[0] = PROGRAM;
    int n = SPLITCMD(SKIPPROGRAM(OSCOMMANDLINE()), WORDBUF, sizeof WORDBUF, WORDS + 1,
                     MAXWORDS);
    if (n < 0) {
        fputs("msgsweep: the command line is too long\n", stderr);
        return 1;
    }
    WORDS[n + 1] = nullptr;
    MAIN(n + 1, WORDS);
}
