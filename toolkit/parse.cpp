// The switch lookup: finds a switch on the command line by its letter.
#include "toolkit.h"

#include <cstring>

static int ARGC;
static char *const *ARGV;

void SETARGS(int argc, char *const *argv)
{
    ARGC = argc;
    ARGV = argv;
}

static int UPPER(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// The first matching argument wins; anything that is not a switch is passed over.
//   /N, -n      letter N, value ""
//   /DEBUG      letter D, value "EBUG"
//   -5          letter 5, value ""
//   /  -  N +N  no switch
int PARSEN(int c, char *s, size_t size)
{
    if (size == 0) return PARSELONG;
    s[0] = 0;
    for (int i = 1; i < ARGC; i++) {
        const char *a = ARGV[i];
        if (a[0] != '/' && a[0] != '-') continue;
        if (a[1] == 0 || UPPER((unsigned char)a[1]) != UPPER((unsigned char)c)) continue;
        size_t n = strlen(a + 2);
        if (n >= size) return PARSELONG;
        memcpy(s, a + 2, n + 1);
        return -1;
    }
    return 0;
}
