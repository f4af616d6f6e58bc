# SPDX-License-Identifier: MIT
# What a user might write instead of a test run: the listing and test-run lines of an
# area list file (lines of at most 78 characters, no carriage returns), with mawk.
#   mawk -v code=/D -v num=100 -v expv= -f listing.awk LIST
BEGIN { n = 1 }
{
    c = substr($0, 1, 1)
    if (c !~ /[!-~]/) next
    split($0, f, /[ \t\v\f\r]+/)
    dir = f[2]
    sub(/^[^A-Za-z0-9]+/, "", dir)
    desc = "(null)"
    if (match($0, /^[^ ]+ +[^ ]+ /)) {
        rest = substr($0, RLENGTH + 1)
        if (rest != "") { desc = rest; sub(/^[ \t\v\f\r]+/, "", desc) }
    }
    printf "  %3d:  %s\n", n++, desc
    if (dir !~ /\\$/) dir = dir "\\"
    printf "RARUDU %s %s %s %s (would have been called)\n", code, dir, num, expv
}
