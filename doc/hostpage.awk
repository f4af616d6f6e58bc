# SPDX-License-Identifier: MIT
# One host's manual page from the one source doc/msgsweep.1: a line '.\" host: NAMES'
# starts lines for those hosts alone (posix, win32, msdos), '.\" host: all' ends them.
# Run as: awk -v host=win32 -f hostpage.awk msgsweep.1 (a name it does not know fails).
BEGIN {
    known["posix"] = known["win32"] = known["msdos"] = 1
    if (!(host in known)) { print "hostpage.awk: no host " host > "/dev/stderr"; exit 1 }
    keep = 1
}
/^\.\\" host: / {
    keep = 0
    n = split(substr($0, 10), names, " ")
    for (i = 1; i <= n; i++) {
        if (names[i] != "all" && !(names[i] in known)) {
            print FILENAME ":" FNR ": no host " names[i] > "/dev/stderr"
            exit 1
        }
        if (names[i] == "all" || names[i] == host) keep = 1
    }
    next
}
keep
