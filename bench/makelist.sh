#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes an area list of N lines, a realistic mix: areas separated by spaces, some by tabs,
# descriptions of several words, and an ignored line now and then.
#   makelist.sh N > LIST
mawk -v n="$1" 'BEGIN {
    for (i = 1; i <= n; i++) {
        k = i % 10
        if (k == 0)      printf "   comment line %d, ignored\n", i
        else if (k == 1) printf "\n"
        else if (k == 2) printf "%d\tC:\\MAIL\\TAB%d\tTabbed area %d\n", k, i, i
        else if (k == 3) printf "%d C:\\MAIL\\AREA%d\\  Trailing backslash %d\n", k, i, i
        else             printf "%d \\MAIL\\NET\\ECHO%d Echo area number %d of the board\n", k, i, i
    }
}'
