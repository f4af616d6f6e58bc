// SPDX-License-Identifier: MIT
// The program's entry point: hands the command line to the sweep and ends the process with
// the status the sweep returns.
#include "main.h"
#include "platform.h"

int main(int argc, char **argv) { os::exit(MAIN(argc, argv)); }
