// SPDX-License-Identifier: MIT
// What the pieces of the DOS backend share among themselves (not part of the interface):
// the start of the program, and the console's hand-over to a running area processor.
#pragma once

namespace msdos {

// Copies the environment into the program's own segment, where get_env and env_next read
// it. Returns the program's own full name, which DOS 3 and later put after the environment
// (empty before), or nullptr when the environment does not fit beside the program.
char *start();

// Before a child starts: standard output and error written out, and a break left to the
// child. After it ended: a break is the sweep's again.
void child_starting();
void child_ended();

}  // namespace msdos
