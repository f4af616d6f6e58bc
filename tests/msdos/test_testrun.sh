# SPDX-License-Identifier: MIT
# MSGSWEEP.COM's test runs in DOSBox: the example run byte for byte with DOS line ends,
# the switch rows of the test-run line, keys from a redirected standard input, the DOS
# text rules of the list file, list files that cannot be opened, a closed standard input,
# too little memory, and the help. One DOSBox start.
. "$(dirname "$0")/dosbox.sh"

put BOARD/DUZOVE.BBS '10 C:\\MAIL\\GENERAL General discussion\r\n20 C:\\MAIL\\SALES Sales and wanted\r\n'
put KEYN.TXT 'n'
put KEYXNY.TXT 'xny'
put NOKEYS.TXT ''
RUN=(faketime '1990-10-14 09:05:00')

dos 'SET VORIZA=C:\BOARD'
dos_sweep EXAMPLE /D100 /E30 /X /N '<C:\KEYN.TXT'

# The switch rows: each gives one test-run line for the first area.
SWITCHES=(
    '/R10|RARUDU /R C:\MAIL\GENERAL\ 10  (would have been called)'
    '/B5 /X|RARUDU /B C:\MAIL\GENERAL\ 5 /RX (would have been called)'
    '/E30|RARUDU  C:\MAIL\GENERAL\ 0 /D30 (would have been called)'
    '/R5 /D3|RARUDU /D C:\MAIL\GENERAL\ 3  (would have been called)'
    '/D 100|RARUDU /D C:\MAIL\GENERAL\ 0  (would have been called)'
    '"/D 100"|RARUDU /D C:\MAIL\GENERAL\ 100  (would have been called)'
    '-d70000 -e-5 -x|RARUDU /D C:\MAIL\GENERAL\ 4464 /D-5 /RX (would have been called)'
    '/Delete /E|RARUDU /D C:\MAIL\GENERAL\ 0 /D0 (would have been called)'
    # The values of /X and /N are ignored: one longer than a switch value may be is no
    # fault.
    "/B5 /X$(printf 'x%.0s' $(seq 90))|RARUDU /B C:\MAIL\GENERAL\ 5 /RX (would have been called)"
    "/B5 /N$(printf 'n%.0s' $(seq 90))|RARUDU /B C:\MAIL\GENERAL\ 5  (would have been called)"
)
i=0
for row in "${SWITCHES[@]}"; do
    dos_sweep "SW$i" "${row%%|*}" /N '<C:\NOKEYS.TXT'
    i=$((i + 1))
done

# Typed-ahead keys: x only brings the prompt up, n answers it, y ends the sweep at the
# next prompt.
put BOARD/THREE.BBS '1 A\\ One\r\n2 B\\ Two\r\n3 C\\ Three\r\n'
dos_sweep KEYS /N /ATHREE.BBS '<C:\KEYXNY.TXT'
# The NUL device on standard input, as a batch file run at night would give it: no key.
dos_sweep NULKEYS /N /ATHREE.BBS '<NUL'
# Started by a parent that closed standard input: the list file must not take its handle
# and be read as keys.
PARENT='C:\CLOSESTD.COM 0 ' dos_sweep NOSTDIN /N /ATHREE.BBS
# Started with less memory than its segment needs, though enough for DOS to load it: the
# program refuses at once, with its reason on standard error (a file here), not in the
# redirected output. LOWMEM leaves 2 KB more than DOS asks for the file, and the segment
# holds 4 KB of stack beyond it.
LOWPARAS=$(( ($(stat -c %s "$MSGSWEEPCOM") + 15) / 16 + 16 + 128 ))
PARENT="C:\\LOWMEM.COM $LOWPARAS C:\\LOWMEM.ERR " dos_sweep LOWMEM /N /ATHREE.BBS

# DOS text: CR LF and LF alone, a carriage return inside a line, a line of exactly 79
# characters (no newline of its own: its description runs to the 79th character), and
# a Ctrl-Z that ends the file in the middle of a line.
LONG='79 C:\MAIL\EXACT The description of this line runs to the 79th character xxxxxx'
put BOARD/TEXT.BBS "10 C:\\\\MAIL\\\\ONE One\r\n20 C:\\\\MAIL\\\\TWO Two\n30 C:\\\\MAIL\\\\THR Th\rree\r\n%s\r\n40 C:\\\\MAIL\\\\END Before\032 after\r\n50 C:\\\\MAIL\\\\GONE Gone\r\n" "$LONG"
dos_sweep TEXT /N /ATEXT.BBS '<C:\NOKEYS.TXT'

# Not opened: no such file, a directory, a device (which would wait for input for ever).
mkdir -p "$C/BOARD/ADIR.BBS"
dos_sweep MISSING /N /AMISSING.BBS '<C:\NOKEYS.TXT'
dos_sweep ADIR /N /AADIR.BBS '<C:\NOKEYS.TXT'
dos 'SET VORIZA=C:'
dos_sweep DEVICE /N /ANUL '<C:\NOKEYS.TXT'

# VORIZA's limit is the base directory's, its closing backslash included (79 characters):
# 78 and a backslash fit (and leave no room for the list file's name), 79 without one do
# not.
V78=C:\\$(printf 'V%.0s' $(seq 75))
dos "SET VORIZA=$V78\\"
dos_sweep VFIT /N '<C:\NOKEYS.TXT'
dos "SET VORIZA=${V78}W"
dos_sweep VLONG /N '<C:\NOKEYS.TXT'

# Without VORIZA the list file is in the root of the current drive; when it is not there,
# standard error (a file here, through the parent LOWMEM) says why.
dos 'SET VORIZA=' 'CD \BOARD'
dos_sweep NOBASE /N '<C:\NOKEYS.TXT'
PARENT='C:\LOWMEM.COM 8000 C:\NOBASE.ERR ' dos_sweep NOBASE2 /N '<C:\NOKEYS.TXT'

# The help: DOS's own statuses and an example for its prompt, nothing of other hosts.
dos_sweep HELP '/?'
start

# top LIST: the lines a test run at the fixed clock prints before its listing.
top() {
    banner
    printf 'Date/Time of this run           10-14-1990  09:05\n'
    printf 'TEST ONLY: **NO** MESSAGES WILL BE DELETED\nUsing: C:\\BOARD\\%s\n\n' "$1"
}

{
    top DUZOVE.BBS
    cat <<'OUT'
    1:  General discussion
RARUDU /D C:\MAIL\GENERAL\ 100 /D30 /RX (would have been called)


Do you wish to QUIT now [y/n]? N

    2:  Sales and wanted
RARUDU /D C:\MAIL\SALES\ 100 /D30 /RX (would have been called)

THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED
OUT
} | crlf | expect_file example EXAMPLE.OUT
expect_status EXAMPLE 0

i=0
for row in "${SWITCHES[@]}"; do
    expect_line "switches ${row%%|*}" "SW$i.OUT" "${row#*|}"
    expect_status "SW$i" 0
    i=$((i + 1))
done

{
    top THREE.BBS
    cat <<'OUT'
    1:  One
RARUDU  A\ 0  (would have been called)


Do you wish to QUIT now [y/n]? N

    2:  Two
RARUDU  B\ 0  (would have been called)


Do you wish to QUIT now [y/n]? Y


THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED
OUT
} | crlf | expect_file keys KEYS.OUT
expect_status KEYS 0

{
    top THREE.BBS
    cat <<'OUT'
    1:  One
RARUDU  A\ 0  (would have been called)
    2:  Two
RARUDU  B\ 0  (would have been called)
    3:  Three
RARUDU  C\ 0  (would have been called)

THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED
OUT
} | crlf | expect_file "keys from NUL" NULKEYS.OUT
expect_status NULKEYS 0
expect_file "standard input closed" NOSTDIN.OUT <"$C/NULKEYS.OUT"
expect_status NOSTDIN 0
expect_file "too little memory: output" LOWMEM.OUT </dev/null
echo 'msgsweep: not enough memory' | crlf | expect_file "too little memory: standard error" LOWMEM.ERR
expect_status LOWMEM 1

{
    top TEXT.BBS
    cat <<OUT
    1:  One
RARUDU  C:\\MAIL\\ONE\\ 0  (would have been called)
    2:  Two
RARUDU  C:\\MAIL\\TWO\\ 0  (would have been called)
    3:  Three
RARUDU  C:\\MAIL\\THR\\ 0  (would have been called)
    4:  ${LONG#*EXACT }
RARUDU  C:\\MAIL\\EXACT\\ 0  (would have been called)
    5:  Before
RARUDU  C:\\MAIL\\END\\ 0  (would have been called)

THIS WAS A TEST RUN ONLY: *NO* MESSAGES WERE DELETED
OUT
} | crlf | expect_file "DOS text" TEXT.OUT
expect_status TEXT 0

expect_line missing MISSING.OUT 'Directory List File: [C:\BOARD\MISSING.BBS] does not exist'
expect_status MISSING 1
expect_line directory ADIR.OUT 'Directory List File: [C:\BOARD\ADIR.BBS] does not exist'
expect_status ADIR 1
expect_line device DEVICE.OUT 'Directory List File: [C:\NUL] does not exist'
expect_status DEVICE 1

expect_line "VORIZA of 79 with its backslash" VFIT.OUT \
    'Directory List File path is too long (more than 79 characters)'
expect_status VFIT 1
expect_line "VORIZA of 80 with its backslash" VLONG.OUT \
    'VORIZA is too long (more than 79 characters with its closing backslash)'
expect_status VLONG 1

expect_line "no VORIZA" NOBASE.OUT 'Using: \DUZOVE.BBS'
expect_status NOBASE 1
# Broken between words into lines of fewer than 80 columns: one of 80 would leave an empty
# line on the screen, and a longer one would wrap inside a word.
expect_file "no VORIZA: the reason" NOBASE.ERR < <(printf '%s\n' \
    "msgsweep: VORIZA is not set: the area list file was looked for in the root" \
    "directory of the current drive; set VORIZA to the board's base directory" | crlf)
expect_status NOBASE2 1

expect_status HELP 0
expect_line help HELP.OUT 'Usage: msgsweep [/Dn | /Rn | /Bn] [/En] [/X] [/N] [/Aname]'
expect_line help HELP.OUT '  SET VORIZA=C:\BBS'
expect_line help HELP.OUT '  MSGSWEEP /D100 /E30 /X <NUL >>SWEEP.LOG'
expect_line help HELP.OUT 'file not read to its end; 5 standard output not written.'
CHECKS=$((CHECKS + 1))
[ "$(tr -d '\r' <"$C/HELP.OUT" | tail -1)" = 'The whole reference: MSGSWEEP.TXT, beside MSGSWEEP.COM' ] ||
    fail "help: its last line is not the pointer to MSGSWEEP.TXT"
for w in MSGSWEEP_DRIVES '128+' 'board locked' 'VORIZA=/srv' SIGTERM 0xC000013A; do
    CHECKS=$((CHECKS + 1))
    grep -qF -- "$w" "$C/HELP.OUT" && fail "help: names $w"
done

# The date line at other moments of the DOS clock: a leap day, a century that is no leap
# year, the last minute of a day, and the last year DOS dates reach.
for c in '2000-02-29 23:59:30|02-29-2000  23:59' '2100-03-01 00:00:00|03-01-2100  00:00' \
    '2107-12-31 12:34:00|12-31-2107  12:34'; do
    RUN=(faketime "${c%%|*}")
    dos 'SET VORIZA=C:\BOARD'
    dos_sweep CLOCK /N '<C:\NOKEYS.TXT'
    start
    expect_line "clock ${c%%|*}" CLOCK.OUT "Date/Time of this run           ${c#*|}"
done
finish
