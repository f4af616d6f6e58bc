// What the Windows backend offers its own entry point beyond the platform interface. It
// includes no Windows header, so that the sweep's names meet none of its macros.
#pragma once

// The command line as the system hands it over, the program's own name first.
const char *OSCOMMANDLINE();
