#!/bin/bash
# SPDX-License-Identifier: MIT
# Random boards for the hosts' differential test, drawn from a seed with bash's own RANDOM
# (so one seed gives the same boards with the same bash):
#   gen.sh SEED COUNT DIR   writes DIR/B001 ... each with its area list file, and beside it
#                           ARGS (the switches, one word a line), KEYS (the bytes standard
#                           input holds), SLASH (1: VORIZA is given with a closing
#                           backslash) and PROC (1: a processor stands in the board)
# The lines mix the edges of the list reader: blank, indented and comment-like lines, tabs,
# CR LF and bare LF, a last line without its end, a Ctrl-Z, NUL and high bytes, lines cut
# at column 79 and directories with and without their closing backslash, a drive alone, no
# letter or digit at all; the switches every mode with counts of every sign and size, /E,
# /X, /N, /A with a name of another case, a missing file or none, in either case and with
# / or -; the keys answer or only bring up the quit prompt.
set -u
seed=$1 count=$2 dir=$3
RANDOM=$seed

# pick WORD...: R becomes one of the words.
pick() { R=${*:$((RANDOM % $# + 1)):1}; }
# chance N: true one time in N.
chance() { [ $((RANDOM % $1)) = 0 ]; }

# name: R becomes a directory component: letters, digits and a few other bytes DOS allows.
name() {
    local chars='ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_$~!-#' n s=
    n=$((RANDOM % 8 + 1))
    while [ $n -gt 0 ]; do s+=${chars:$((RANDOM % ${#chars})):1}; n=$((n - 1)); done
    chance 12 && s+=$'\xe9'       # a byte above 0x7F (OEM é)
    chance 15 && s+='"'
    chance 15 && s+='%&'
    R=$s
}

# directory: R becomes the second field of an area line.
directory() {
    local d='' n
    if chance 14; then pick 'D:' 'c:' 'D:\'; return; fi
    if chance 14; then pick '\' '.\' '..' '"\.\"' '\\'; return; fi
    pick '' '' 'C:' 'd:' '' ; d=$R
    pick '' '' '\' '..\' '.\' '/' '\\' '"'; d+=$R
    n=$((RANDOM % 4 + 1))
    chance 8 && n=$((RANDOM % 6 + 8))   # long: towards and past column 79
    while [ $n -gt 0 ]; do
        name; d+=$R
        n=$((n - 1))
        if [ $n -gt 0 ]; then pick '\' '\' '\' '/'; d+=$R; fi
    done
    pick '' '\' '' '\' '/' '\\'; d+=$R
    R=$d
}

# description: R becomes the text after the directory, separators included.
description() {
    local s='' n
    case $((RANDOM % 10)) in
    0) R=; return ;;              # none
    1) R=' '; return ;;           # a single blank: none
    2) R='   '; return ;;         # blanks only: an empty description
    esac
    pick ' ' ' ' ' ' '  ' $'\t' $' \t'; s=$R
    n=$((RANDOM % 5 + 1))
    while [ $n -gt 0 ]; do
        pick General discussion Sales and wanted Local chat 'Echo' 'ü' $'\x81\xfe' '#1' ';x' \
            'a\b' 'c:\d' '(null)' 'tab'$'\t''bed' '%PATH%' '<>|'
        s+=$R
        n=$((n - 1))
        if [ $n -gt 0 ]; then pick ' ' ' ' '  ' $'\t'; s+=$R; fi
    done
    chance 6 && s+='  '
    R=$s
}

# line: R becomes one line of the list, without its end.
line() {
    local s
    case $((RANDOM % 16)) in
    0) R= ;;
    1) pick ' ' $'\t' '  ' $'\x7f' $'\x80' $'\xff' $'\x01'; s=$R; description; R="${s}note C:\\X$R" ;;
    2) pick 10 ';' '#'; s=$R; R=$s ;;                             # a single word
    3) pick 10 20; s=$R; pick '  ' ' ' $'\t'; R="$s$R" ;;         # a word and blanks
    5 | 6)  # the longest directories that still fit: the longest tails
        s=
        while [ ${#s} -lt 90 ]; do name; s+="$R\\"; done
        pick 60 70 74 76 77; s=${s:0:$R}
        pick '' '' '\'; s+=$R
        pick '1 ' '; ' '10 '; s="$R$s"
        pick '' ' ' ' X' '  Y'; R="${s:0:79}$R" ;;
    4)  # exactly 79, 78 or 80 characters, or a great deal more
        pick 10 ';' 1; s="$R "; directory; s+=$R; description; s+=$R
        pick 78 79 80 100 150
        while [ ${#s} -lt "$R" ]; do s+=" filler words"; done
        R=${s:0:$R} ;;
    *)
        pick 10 20 1 ';' '#' '*' 999 LEVEL_WITH_A_VERY_LONG_NAME_X; s=$R
        pick ' ' ' ' ' ' '  ' $'\t' $' \t '; s+=$R
        directory; s+=$R
        description; s+=$R
        R=$s ;;
    esac
    chance 25 && R+=$'\r'X            # a carriage return inside the line
    NUL=
    chance 40 && NUL=1                 # a NUL after it: the rest of the line is not read
    return 0
}

# list FILE: an area list file.
list() {
    local n end
    n=$((RANDOM % 7 + 1))
    : >"$1"
    while [ $n -gt 0 ]; do
        line
        local text=$R
        pick $'\n' $'\n' $'\r\n' $'\r\n' $'\n'; end=$R
        [ $n = 1 ] && chance 3 && end=
        # Now and then a CR, a NUL or a Ctrl-Z somewhere inside, around column 79 above all
        # (a CR is dropped before the line is cut, the NUL and Ctrl-Z end what is read).
        if [ ${#text} -gt 0 ] && chance 6; then
            local at=$((RANDOM % ${#text}))
            chance 2 && [ ${#text} -gt 82 ] && at=$((76 + RANDOM % 6))
            printf '%s' "${text:0:at}" >>"$1"
            pick '\r' '\r' '\r\r' '\0' '\032'
            printf "$R" >>"$1"
            text=${text:at}
        fi
        printf '%s' "$text" >>"$1"
        [ -n "$NUL" ] && printf '\0tail' >>"$1"
        printf '%s' "$end" >>"$1"
        n=$((n - 1))
    done
    if chance 10; then printf '\x1a' >>"$1"; chance 2 && printf '10 C:\\AFTER After\n' >>"$1"; fi
    return 0
}

# count: R becomes the value of a switch that takes a number.
count() {
    pick '' 0 5 100 -5 +7 007 70000 40000 -32768 -32768 32767 65536 12abc abc - + 999999
}

# switch LETTER: R becomes the switch with / or -, its letter in either case.
switch() {
    local l=$1
    chance 3 && l=${l,}
    pick / / -; R=$R$l
}

# args FILE: the switches of a run, one word a line.
args() {
    local words=() mode
    if ! chance 4; then
        for mode in D R B; do
            if chance 3; then switch $mode; local w=$R; count; words+=("$w$R"); fi
        done
        chance 12 && { switch D; words+=("$R" 100); }     # the count in a word of its own
        chance 10 && { switch R; words+=("${R}3"); }       # a second word of one letter
    fi
    chance 2 && { switch E; local w=$R; count; words+=("$w$R"); }
    chance 3 && { switch X; local x=$R; pick '' '' yz 1; words+=("$x$R"); }
    chance 2 && { switch N; local n=$R; pick '' '' '' OW; words+=("$n$R"); }
    if chance 4; then
        switch A; local w=$R
        pick LIST.BBS list.bbs Areas.Txt MISSING.BBS '' 'SUB\AREAS.BBS' sub/list.bbs
        words+=("$w$R")
    fi
    chance 10 && words+=(junk)
    chance 10 && { switch Q; words+=("${R}1"); }
    # Shuffled: the order of the words must not matter.
    local i j t
    for ((i = ${#words[@]} - 1; i > 0; i--)); do
        j=$((RANDOM % (i + 1))); t=${words[i]}; words[i]=${words[j]}; words[j]=$t
    done
    : >"$1"
    [ ${#words[@]} = 0 ] || printf '%s\n' "${words[@]}" >"$1"
}

for ((b = 1; b <= count; b++)); do
    d=$(printf '%s/B%03d' "$dir" "$b")
    mkdir -p "$d"
    args "$d/ARGS"
    file=DUZOVE.BBS
    a=$(grep -ai '^[/-]a' "$d/ARGS" | head -1)
    [ -n "$a" ] && file=${a:2}
    file=${file^^}
    file=${file//\\//}
    [ "$file" = "${file#*/}" ] || mkdir -p "$d/${file%/*}"
    if [ -n "$file" ] && [ "$file" != MISSING.BBS ]; then
        if chance 30; then : >"$d/$file"; else list "$d/$file"; fi
    fi
    keys=
    if chance 3; then
        n=$((RANDOM % 5 + 1))
        while [ $n -gt 0 ]; do
            pick x n N n y Y ' ' q $'\x03' $'\x1a' $'\r' $'\n' $'\xff'; keys+=$R; n=$((n - 1))
        done
    fi
    printf '%s' "$keys" >"$d/KEYS"
    chance 2 && echo 1 >"$d/SLASH"
    chance 12 || echo 1 >"$d/PROC"
done
