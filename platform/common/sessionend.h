// SPDX-License-Identifier: MIT
// How a call in the DOS session ended (function 4Dh's kind of end), as the sweep's ending of
// a program: the same on every host that runs DOS programs in the session.
#pragma once

#include <cstdio>

#include "dosend.h"
#include "platform.h"

namespace os {

//   end_ctrl_c -> killed, the operator's interrupt, "Ctrl-C in DOS"
//   end_critical -> killed, "a DOS critical error"     end_normal, end_resident -> neither
inline void session_ending(int how, ending *end)
{
    end->killed = dos::end_killed(how);
    end->interrupt = how == dos::end_ctrl_c;
    end->number = how;
    snprintf(end->cause, sizeof end->cause, "%s",
             how == dos::end_ctrl_c     ? "Ctrl-C in DOS"
             : how == dos::end_critical ? "a DOS critical error"
                                        : "");
}

}  // namespace os
