// SPDX-License-Identifier: MIT
// The POSIX host's part of the usage text: the drive map, the statuses with signals, an
// example in a POSIX shell, and the manual page.
#include "platform.h"

namespace os {

const char *host_usage()
{
    return "MSGSWEEP_DRIVES maps DOS drives onto host directories, such as\n"
           "C=/srv/dos;D=/srv/cd (unset, drive C: is /); with it set, a DOS program\n"
           "found as rarudu.exe runs under DOSBox, one emulator for the sweep.\n"
           "\n"
           "Exit status: 0 done or quit; 1 not started (list file not opened, board\n"
           "lock not taken, a bad setting or a value too long); 2 an area not processed\n"
           "(call failed, processor ended by a signal, no or cut directory); 3 list\n"
           "file not read to its end; 4 board locked by another live sweep; 5\n"
           "standard output not written; 128+n ended by signal n (129 also hang-up).\n"
           "\n"
           "Example: VORIZA=/srv/bbs msgsweep /D100 /E30 /X /N\n"
           "\n"
           "The whole reference: man msgsweep\n";
}

}  // namespace os
