// SPDX-License-Identifier: MIT
// The DOS host's part of the usage text: its statuses as ERRORLEVEL sees them (no lock, no
// signals), an example for the prompt or a batch file, and the manual beside the program.
#include "platform.h"

namespace os {

const char *host_usage()
{
    return "\n"
           "Exit status (IF ERRORLEVEL): 0 done or quit; 1 not started (list file not\n"
           "opened, a value too long, too little memory); 2 an area not processed (call\n"
           "failed, processor ended by a critical error, no or cut directory); 3 list\n"
           "file not read to its end; 5 standard output not written.\n"
           "\n"
           "Example, at the prompt or in a batch file such as SWEEP.BAT:\n"
           "  SET VORIZA=C:\\BBS\n"
           "  CD \\BBS\n"
           "  MSGSWEEP /D100 /E30 /X /N\n"
           "  MSGSWEEP /D100 /E30 /X <NUL >>SWEEP.LOG\n"
           "\n"
           "The whole reference: MSGSWEEP.TXT, beside MSGSWEEP.COM\n";
}

}  // namespace os
