# SPDX-License-Identifier: MIT
# One host's manual page from the one source doc/msgsweep.1: a line '.\" host: NAMES'
# starts lines for those hosts alone (posix, win32, msdos), '.\" host: all' ends them. A
# part without posix is enclosed in '.ig HOST' and '.HOST', so that the source shown as it
# is reads as the POSIX page: those two lines are dropped, and must stand where they belong
# (a part that lacks them, or one at a wrong place, fails).
# Run as: awk -v host=win32 -f hostpage.awk msgsweep.1 (a name it does not know fails).
BEGIN {
    known["posix"] = known["win32"] = known["msdos"] = 1
    if (!(host in known)) { print "hostpage.awk: no host " host > "/dev/stderr"; exit 1 }
    keep = 1
    hidden = 0
}
function bad(what) { print FILENAME ":" FNR ": " what > "/dev/stderr"; failed = 1; exit 1 }
# The enclosing lines of a part the source hides: the first right after its marker, the
# second right before the next marker.
expect_ig { expect_ig = 0; if ($0 != ".ig HOST") bad("a part without posix must begin with .ig HOST"); prev = $0; next }
/^\.ig HOST$/ { bad("'.ig HOST' out of place") }
/^\.HOST$/ { if (!hidden) bad("'.HOST' out of place"); prev = $0; next }
/^\.\\" host: / {
    if (hidden && prev != ".HOST") bad("a part without posix must end with .HOST")
    keep = 0
    hidden = 1
    n = split(substr($0, 10), names, " ")
    for (i = 1; i <= n; i++) {
        if (names[i] != "all" && !(names[i] in known)) {
            print FILENAME ":" FNR ": no host " names[i] > "/dev/stderr"
            exit 1
        }
        if (names[i] == "all" || names[i] == host) keep = 1
        if (names[i] == "all" || names[i] == "posix") hidden = 0
    }
    expect_ig = hidden
    prev = $0
    next
}
{ prev = $0 }
keep
END { if (!failed && hidden && prev != ".HOST") bad("a part without posix must end with .HOST") }
