// SPDX-License-Identifier: MIT
// The sweep's entry, as a host's entry point calls it: this alone of the sweep, so that an
// entry point sees nothing else of it.
#pragma once

// The whole run over the switches in argv (argv[0] the program's name, argv[argc] null);
// returns the exit status, which the entry point hands to os::exit.
int MAIN(int argc, char **argv);
