// SPDX-License-Identifier: MIT
// The switch lookup: finds a switch on the command line by its letter.
#include "toolkit.h"

#include <cstring>

#include "ascii.h"

namespace msgsweep {

static int arg_count;
static char *const *arg_list;

void set_args(int argc, char *const *argv)
{
    arg_count = argc;
    arg_list = argv;
}

// The first matching argument wins; anything that is not a switch is passed over.
//   /N, -n      letter N, value ""
//   /DEBUG      letter D, value "EBUG"
//   -5          letter 5, value ""
//   /  -  N +N  no switch
int parse_switch(int c, char *s, size_t size)
{
    if (size == 0) return parse_too_long;
    s[0] = 0;
    for (int i = 1; i < arg_count; i++) {
        const char *a = arg_list[i];
        if (a[0] != '/' && a[0] != '-') continue;
        if (a[1] == 0 || ascii::to_upper((unsigned char)a[1]) != ascii::to_upper((unsigned char)c)) continue;
        size_t n = strlen(a + 2);
        if (n >= size) return parse_too_long;
        memcpy(s, a + 2, n + 1);
        return -1;
    }
    return 0;
}

}  // namespace msgsweep
