// SPDX-License-Identifier: MIT
// The Windows host's part of the usage text: its PATH, a DOS processor under DOSBox, its
// statuses, an example for the command prompt or a batch file, and the manual beside the
// program.
#include "platform.h"

namespace os {

const char *host_usage()
{
    return "PATH entries are separated by semicolons. A DOS program found as\n"
           "rarudu.exe runs under DOSBox (MSGSWEEP_DOSBOX, else DOSBox along PATH or\n"
           "where its installer puts it), one emulator for the sweep.\n"
           "\n"
           "Exit status: 0 done or quit; 1 not started (list file not opened, board\n"
           "lock not taken, a bad setting or a value too long); 2 an area not processed (call failed,\n"
           "processor ended by an exception, no or cut directory); 3 list file not\n"
           "read to its end; 4 board locked by another live sweep; 5 standard output\n"
           "not written. Ctrl-C or Ctrl-Break ends the sweep with 0xC000013A.\n"
           "\n"
           "Example, at the prompt or in a batch file such as SWEEP.BAT:\n"
           "  SET VORIZA=C:\\BBS\n"
           "  CD /D C:\\BBS\n"
           "  msgsweep /D100 /E30 /X /N\n"
           "  msgsweep /D100 /E30 /X <NUL >>SWEEP.LOG\n"
           "\n"
           "The whole reference: msgsweep.txt, beside msgsweep.exe\n";
}

}  // namespace os
