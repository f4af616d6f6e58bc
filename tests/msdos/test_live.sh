# MSGSWEEP.COM's live runs in DOSBox, with the tests' DOS recorder as RARUDU.EXE found
# along a DOS PATH: its command tail, file control blocks, current directory and
# environment block; the order of the output in a file; calls that cannot be made.
# One DOSBox start.
. "$(dirname "$0")/dosbox.sh"

put BOARD/DUZOVE.BBS '10 C:\\MAIL\\GENERAL General discussion\r\n20 \\MAIL\\LOCAL Local chat\r\n'
put BOARD/ONE.BBS '10 C:\\MAIL\\GENERAL General discussion\r\n'
put NOKEYS.TXT ''
mkdir -p "$C/BBS" "$C/BIN" "$C/TOOLS" "$C/DIRCASE/RARUDU.EXE" "$C/BAD"
cp "$DOSREC" "$C/TOOLS/RARUDU.EXE"
# A damaged program: a whole EXE header (28 bytes; a shorter file would be loaded as a
# .COM image) whose sizes ask for far more memory than DOS has.
put BAD/RARUDU.EXE 'MZ\000\000\377\377\000\000\040\000\377\377\377\377%020d' 0
RUN=(faketime '1990-10-14 09:05:00')

dos 'SET VORIZA=C:\BOARD' 'SET PATH=C:\BIN;C:\TOOLS' 'CD \BBS' 'SET >C:\SET.TXT'
sweep LIVE /D100 /E30 /X '<C:\NOKEYS.TXT'
sweep R10 /R10 /AONE.BBS '<C:\NOKEYS.TXT'
sweep E30 /E30 /AONE.BBS '<C:\NOKEYS.TXT'
# No PATH: only the current directory is searched.
dos 'SET PATH=' 'CD \TOOLS'
sweep NOPATH /D5 /AONE.BBS '<C:\NOKEYS.TXT'
dos 'CD \BBS'
sweep NOTFOUND /D5 /AONE.BBS '<C:\NOKEYS.TXT'
# A directory named RARUDU.EXE ends the search, and the call fails.
dos 'SET PATH=C:\TOOLS' 'CD \DIRCASE'
sweep DIRCASE /D5 /AONE.BBS '<C:\NOKEYS.TXT'
dos 'CD \BAD'
sweep BADEXE /D5 /AONE.BBS '<C:\NOKEYS.TXT'
start

# The processor's output stands between the listing line and the sweep's newline; its
# exit status 1 does not count.
{
    banner
    cat <<'OUT'
Date/Time of this run           10-14-1990  09:05
Using: C:\BOARD\DUZOVE.BBS

    1:  General discussion
recorder: /D C:\MAIL\GENERAL\ 100 /D30 /RX

    2:  Local chat
recorder: /D MAIL\LOCAL\ 100 /D30 /RX

OUT
} | crlf | expect_file "live run" LIVE.OUT
expect_status LIVE 0
expect_status R10 0
expect_status E30 0
expect_status NOPATH 0

# One record per call made, in order: the failed calls left none. Each found the recorder
# in C:\TOOLS and has its full name after the environment strings.
tr -d '\r' <"$C/CALLS.TXT" | grep -E '^(tail|cwd) ' >"$T/calls"
cat <<'OUT' | expect_file "calls" ../calls
tail 33 [ /D C:\MAIL\GENERAL\ 100 /D30 /RX] 0d
cwd C:\BBS
tail 28 [ /D MAIL\LOCAL\ 100 /D30 /RX] 0d
cwd C:\BBS
tail 23 [ /R C:\MAIL\GENERAL\ 10] 0d
cwd C:\BBS
tail 0 [] 0d
cwd C:\BBS
tail 22 [ /D C:\MAIL\GENERAL\ 5] 0d
cwd C:\TOOLS
OUT
tr -d '\r' <"$C/CALLS.TXT" | grep -E '^(count|name) ' | sort | uniq -c >"$T/names"
printf '      5 count 1\n      5 name C:\\TOOLS\\RARUDU.EXE\n' | expect_file "full names" ../names

# The environment strings reach it as the shell set them, in order.
tr -d '\r' <"$C/SET.TXT" | sed 's/^/env /' >"$T/set"
tr -d '\r' <"$C/CALLS.TXT" | sed -n '1,/^end/p' | grep '^env ' >"$T/env"
expect_file "environment" ../set <"$T/env"

# The two file control blocks, parsed from the tail as DOS does it: a switch character
# stops the parse, so a tail that begins with the mode leaves both blank.
expect_line "file control blocks" CALLS.TXT 'fcb1 [            ] fcb2 [            ]'

{
    banner
    cat <<'OUT'
Date/Time of this run           10-14-1990  09:05
Using: C:\BOARD\ONE.BBS

    1:  General discussion

OUT
} | crlf >"$T/failed"
for name in NOTFOUND DIRCASE BADEXE; do
    expect_file "$name" "$name.OUT" <"$T/failed"
    expect_status "$name" 2
done
finish
