# SPDX-License-Identifier: MIT
# MSGSWEEP.COM's live runs in DOSBox, with the DOS recorder DOSREC.COM as RARUDU.EXE found
# along a DOS PATH: its command tail, file control blocks, current directory and
# environment block; the order of the output in a file; calls that cannot be made; a list
# file rewritten by the area processor. One DOSBox start.
. "$(dirname "$0")/dosbox.sh"

put BOARD/DUZOVE.BBS '10 C:\\MAIL\\GENERAL General discussion\r\n20 \\MAIL\\LOCAL Local chat\r\n'
put BOARD/ONE.BBS '10 C:\\MAIL\\GENERAL General discussion\r\n'
# For the processor to copy over the list: other directories in as many bytes, and the
# same text again.
put BOARD/CH.BBS '1 C:\\A First\r\n2 C:\\B Second\r\n3 C:\\C Third\r\n'
put BOARD/NEW.BBS '1 C:\\X First\r\n2 C:\\Y Second\r\n3 C:\\Z Third\r\n'
cp "$C/BOARD/CH.BBS" "$C/BOARD/KEPT.BBS"
cp "$C/BOARD/CH.BBS" "$C/BOARD/SAME.BBS"
# Written long before the run: the sweep trusts their directory entries from the start, and
# only the processor's write makes it look again.
touch -d '1985-06-01 12:00' "$C/BOARD/CH.BBS" "$C/BOARD/KEPT.BBS"
put NOKEYS.TXT ''
mkdir -p "$C/BBS" "$C/BIN" "$C/TOOLS" "$C/DIRCASE/RARUDU.EXE" "$C/BAD"
cp "$DOSREC" "$C/TOOLS/RARUDU.EXE"
# A damaged program: a whole EXE header (28 bytes; a shorter file would be loaded as a
# .COM image) whose sizes ask for far more memory than DOS has.
put BAD/RARUDU.EXE 'MZ\000\000\377\377\000\000\040\000\377\377\377\377%020d' 0
RUN=(faketime '1990-10-14 09:05:00')

# The recorder ends with status 1, which the sweep does not look at.
dos 'SET VORIZA=C:\BOARD' 'SET PATH=C:\BIN;C:\TOOLS' 'SET DOSREC_EXIT=1' 'CD \BBS'
dos 'SET >C:\SET.TXT'
dos_sweep LIVE /D100 /E30 /X '<C:\NOKEYS.TXT'
dos_sweep R10 /R10 /AONE.BBS '<C:\NOKEYS.TXT'
dos_sweep E30 /E30 /AONE.BBS '<C:\NOKEYS.TXT'
# No PATH: only the current directory is searched.
dos 'SET PATH=' 'CD \TOOLS'
dos_sweep NOPATH /D5 /AONE.BBS '<C:\NOKEYS.TXT'
dos 'CD \BBS'
dos_sweep NOTFOUND /D5 /AONE.BBS '<C:\NOKEYS.TXT'
# A directory named RARUDU.EXE ends the search, and the call fails.
dos 'SET PATH=C:\TOOLS' 'CD \DIRCASE'
dos_sweep DIRCASE /D5 /AONE.BBS '<C:\NOKEYS.TXT'
dos 'CD \BAD'
dos_sweep BADEXE /D5 /AONE.BBS '<C:\NOKEYS.TXT'
# Started by a parent that closed standard output: the processor still finds one open
# (NUL), where its first file would have taken the handle; nothing can be written (5).
dos 'CD \BBS'
PARENT='C:\CLOSESTD.COM 1 ' dos_sweep NOOUT /D5 /AONE.BBS '<C:\NOKEYS.TXT'
# The processor rewrites the list in place: no area read after that is called. Saving the
# same text again is no change.
dos 'SET DOSREC_COPY=C:\BOARD\NEW.BBS C:\BOARD\CH.BBS'
dos_sweep CHANGED /D5 /ACH.BBS '<C:\NOKEYS.TXT'
dos 'SET DOSREC_COPY=C:\BOARD\SAME.BBS C:\BOARD\KEPT.BBS'
dos_sweep KEPT /D5 /AKEPT.BBS '<C:\NOKEYS.TXT'
# A processor that stays resident has done its area. (It stays for the rest of the start.)
dos 'SET DOSREC_COPY=' 'SET DOSREC_RESIDENT=1'
dos_sweep RESIDENT /D5 /AONE.BBS '<C:\NOKEYS.TXT'
start

# The processor's output stands between the listing line and the sweep's newline; its
# exit status 1 does not count.
{
    banner
    cat <<'OUT'
Date/Time of this run           10-14-1990  09:05
Using: C:\BOARD\DUZOVE.BBS

    1:  General discussion
DOSREC got: /D C:\MAIL\GENERAL\ 100 /D30 /RX

    2:  Local chat
DOSREC got: /D MAIL\LOCAL\ 100 /D30 /RX

OUT
} | crlf | expect_file "live run" LIVE.OUT
expect_status LIVE 0
expect_status R10 0
expect_status E30 0
expect_status NOPATH 0

# One record per call made, in order: the failed calls left none. Each found the recorder
# in C:\TOOLS and has its full name after the environment strings.
LOG=TOOLS/DOSREC.LOG
tr -d '\r' <"$C/$LOG" | grep -E '^(len|tail|end|cwd)=' | paste -d' ' - - - - >"$T/calls"
cat <<'OUT' | expect_file "calls" ../calls
len=33 tail= /D C:\MAIL\GENERAL\ 100 /D30 /RX end=13 cwd=C:\BBS
len=28 tail= /D MAIL\LOCAL\ 100 /D30 /RX end=13 cwd=C:\BBS
len=23 tail= /R C:\MAIL\GENERAL\ 10 end=13 cwd=C:\BBS
len=0 tail= end=13 cwd=C:\BBS
len=22 tail= /D C:\MAIL\GENERAL\ 5 end=13 cwd=C:\TOOLS
len=22 tail= /D C:\MAIL\GENERAL\ 5 end=13 cwd=C:\BBS
len=11 tail= /D C:\A\ 5 end=13 cwd=C:\BBS
len=11 tail= /D C:\A\ 5 end=13 cwd=C:\BBS
len=11 tail= /D C:\B\ 5 end=13 cwd=C:\BBS
len=11 tail= /D C:\C\ 5 end=13 cwd=C:\BBS
len=22 tail= /D C:\MAIL\GENERAL\ 5 end=13 cwd=C:\BBS
OUT
tr -d '\r' <"$C/$LOG" | grep -E '^(count|name)=' | sort | uniq -c >"$T/names"
printf '     11 count=1\n     11 name=C:\\TOOLS\\RARUDU.EXE\n' | expect_file "full names" ../names

# The environment strings reach it as the shell set them, in order.
tr -d '\r' <"$C/SET.TXT" | sed 's/^/env=/' >"$T/set"
tr -d '\r' <"$C/$LOG" | sed -n '1,/^name=/p' | grep '^env=' >"$T/env"
expect_file "environment" ../set <"$T/env"

# The two file control blocks, parsed from the tail as DOS does it: a switch character
# stops the parse, so a tail that begins with the mode leaves both blank.
tr -d '\r' <"$C/$LOG" | grep -E '^fcb[12]=' | sort | uniq -c >"$T/fcbs"
printf '     11 fcb1=            \n     11 fcb2=            \n' | expect_file "file control blocks" ../fcbs

# Every call found its standard handles open.
tr -d '\r' <"$C/$LOG" | grep -E '^std=' | sort | uniq -c >"$T/std"
printf '     11 std=012\n' | expect_file "standard handles" ../std
expect_status NOOUT 5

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

# The list that changed under the sweep: the area read before the change was swept, none
# after it (status 3). The one saved again unchanged: every area (status 0).
{
    banner
    cat <<'OUT'
Date/Time of this run           10-14-1990  09:05
Using: C:\BOARD\CH.BBS

    1:  First
DOSREC got: /D C:\A\ 5

OUT
} | crlf | expect_file "list changed" CHANGED.OUT
expect_status CHANGED 3
expect_status KEPT 0
expect_status RESIDENT 0
finish
