// SPDX-License-Identifier: MIT
// How a DOS program ended, as function 4Dh tells it (the high byte of its return code),
// for every part that runs DOS programs: the DOS backend, the DOS session, the runner.
#pragma once

namespace dos {

constexpr int end_normal = 0;    // it ended by itself
constexpr int end_ctrl_c = 1;    // Ctrl-C (or Ctrl-Break) ended it
constexpr int end_critical = 2;  // a critical error ended it (Abort)
constexpr int end_resident = 3;  // it ended staying resident

// Was the program ended, rather than ending by itself?
//   end_ctrl_c, end_critical -> yes     end_normal, end_resident -> no
inline bool end_killed(int how) { return how == end_ctrl_c || how == end_critical; }

}  // namespace dos
