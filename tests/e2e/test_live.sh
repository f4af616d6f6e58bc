# SPDX-License-Identifier: MIT
# Live runs with the stand-in area processor: where it is found, what it receives, and
# what happens when a call cannot be made or the processor ends badly.
. "$(dirname "$0")/lib.sh"

board '10 C:\MAIL\GENERAL General discussion' '20 C:\MAIL\SALES Sales'
REC=$T/record
mkdir -p "$T/bin1" "$T/bin2"
cp "$RARUDU" "$T/bin2/rarudu.exe"

# args N: the arguments of call N (1-based) from the record, one per line.
args() { awk -v n="$1" '/^call$/ { c++ } c == n && /^arg=/ { print substr($0, 5) }' "$REC"; }

# Found along PATH (the second entry), with the arguments as the words of the tail.
rm -f "$REC"
sweep VORIZA="$BOARD" PATH="$T/bin1:$T/bin2" RARUDU_RECORD="$REC" -- /D50 /E30 /X
expect_rc "on PATH" 0
printf 'rarudu.exe\n/D\nC:\\MAIL\\GENERAL\\\n50\n/D30\n/RX\n' >"$T/want"
args 1 | diff -u "$T/want" - || fail "on PATH: arguments of call 1"
[ "$(grep -c '^end$' "$REC")" = 2 ] || fail "on PATH: two calls, each waited for"
expect_grep "on PATH: working directory" "$REC" "cwd=$(hostpath "$WORK")"
if [ "$HOST" = posix ]; then
    grep '^env=' "$REC" | grep -v '^env=[A-Z]*SAN_OPTIONS=' | head -4 | sort >"$T/env"
    printf 'env=PATH=%s\nenv=RARUDU_RECORD=%s\nenv=TZ=UTC\nenv=VORIZA=%s\n' "$T/bin1:$T/bin2" "$REC" "$BOARD" |
        diff -u - "$T/env" || fail "on PATH: environment passed unchanged"
else
    # Wine adds its own strings and puts its system directories after PATH's own.
    for e in "RARUDU_RECORD=$REC" TZ=UTC "VORIZA=$BOARD" "PATH=$(hostpath "$T/bin1");$(hostpath "$T/bin2");"; do
        expect_grep "on PATH: environment passed" "$REC" "env=$e"
    done
fi

# On Windows a list file's bytes above 0x7F are OEM characters and reach the processor as
# the same characters: code page 437's 0x90 (E acute) is 0xC9 in the processor's ANSI code
# page (1252, as Wine's prefix has them). Bytes handed over unconverted would stay 0x90.
if [ "$HOST" = win32 ]; then
    printf '10 C:\\MAIL\\CAF\x90 Caf\x82\n' >"$BOARD/DUZOVE.BBS"
    rm -f "$REC"
    sweep VORIZA="$BOARD" PATH="$T/bin2" RARUDU_RECORD="$REC" RARUDU_QUIET=1 -- /D1
    expect_rc "OEM characters" 0
    printf 'C:\\MAIL\\CAF\xc9\\\n' | diff -u - <(args 1 | sed -n 3p) >/dev/null ||
        fail "OEM characters: the processor got $(args 1 | sed -n 3p | od -An -c)"
    CHECKS=$((CHECKS + 1))
    board '10 C:\MAIL\GENERAL General discussion' '20 C:\MAIL\SALES Sales'
fi

# The processor gets what a program started straight from the shell gets: descriptors 0-2
# only (not the list file, nor the change notification's), no signal blocked, and the
# signals the sweep catches at their defaults, but one ignored when the sweep started
# (nohup) stays ignored. (POSIX's: Windows has neither; its child inherits only the
# standard handles, checked in test_status.sh.)
if [ "$HOST" = posix ]; then
    for ign in "" HUP INT; do
        rm -f "$REC" "$T/direct"
        (trap '' $ign; cd "$WORK" && exec env -i RARUDU_RECORD="$T/direct" RARUDU_QUIET=1 "$RARUDU" \
            </dev/null >/dev/null 2>&1)
        (trap '' $ign; sweep VORIZA="$BOARD" PATH="$T/bin1:$T/bin2" RARUDU_RECORD="$REC" -- /D50)
        grep -E '^(fds|ign|blocked)=' "$T/direct" >"$T/want"
        grep -E '^(fds|ign|blocked)=' "$REC" | tail -3 | diff -u "$T/want" - ||
            fail "inherited with ${ign:-nothing} ignored: descriptors or signals differ"
    done
fi

# Found in the working directory first, whatever PATH says; /R without /E: three words.
cp "$RARUDU" "$WORK/rarudu.exe"
rm -f "$REC"
sweep VORIZA="$BOARD" PATH=/nonexistent RARUDU_RECORD="$REC" -- /R10
expect_rc "working directory" 0
printf 'rarudu.exe\n/R\nC:\\MAIL\\SALES\\\n10\n' | diff -u - <(args 2) || fail "working directory: /R arguments"

# No mode switch: no arguments at all.
rm -f "$REC"
sweep VORIZA="$BOARD" RARUDU_RECORD="$REC" -- /E30 /X
echo rarudu.exe | diff -u - <(args 1) || fail "no mode: no arguments"

# A test run starts nothing.
rm -f "$REC"
sweep VORIZA="$BOARD" RARUDU_RECORD="$REC" -- /D1 /N
[ -e "$REC" ] && fail "test run started the area processor"
rm "$WORK/rarudu.exe"

# A UNC working directory (Wine keeps its shares under the prefix's dosdevices/unc): the
# search tries that directory itself, a relative PATH entry is below it and one from the
# root is on its share; none of them is on drive C:, whose current directory (=C:) holds an
# impostor. Wine starts no program in a UNC directory, so the sweep enters it itself
# (sweepin), and the processor starts in the Windows directory. Each row: where the
# processor stands (below $T), then the PATH.
if [ "$HOST" = win32 ]; then
    UNCSERVER=msgsweep$$
    UNCDIR=${RUNNER[1]}/dosdevices/unc/$UNCSERVER
    IMPNAME=msgsweep-unc-$$
    IMP=${RUNNER[1]}/drive_c/$IMPNAME
    on_exit 'rm -rf "$UNCDIR" "$IMP"'
    mkdir -p "$UNCDIR" "$IMP/bin"
    ln -s "$T" "$UNCDIR/t"
    cp "$RARUDU" "$IMP/rarudu.exe"
    cp "$RARUDU" "$IMP/bin/rarudu.exe"
    for row in 'work|' 'work/bin|bin' 'ubin|\ubin'; do
        at=${row%%|*}
        rm -f "$REC"
        mkdir -p "$T/$at"
        cp "$RARUDU" "$T/$at/rarudu.exe"
        (clean_exec VORIZA="$(hostpath "$BOARD")" PATH="${row#*|}" RARUDU_RECORD="$(hostpath "$REC")" \
            RARUDU_QUIET=1 "${RUNNER[@]}" "$SWEEPIN" "=C:=C:\\$IMPNAME" "\\\\$UNCSERVER\\t\\work" /D1 \
            </dev/null >"$T/out" 2>"$T/err")
        RC=$?
        expect_rc "UNC $row" 0
        want="exe=\\\\$UNCSERVER\\t\\${at//\//\\}\\rarudu.exe"
        # (Wine names a program it started from a share UNC\server\..., without the \??\.)
        grep '^exe=' "$REC" 2>/dev/null | tr -d '\r' | tr A-Z a-z | sed 's/^exe=unc\\/exe=\\\\/' |
            sort -u >"$T/got"
        [ "$(cat "$T/got")" = "$want" ] || fail "UNC $row: ran [$(cat "$T/got")], not [$want]"
        CHECKS=$((CHECKS + 1))
        rm "$T/$at/rarudu.exe"
    done
fi

# Not found: each listing line is followed by the empty line; reasons on standard error;
# exit status 2.
sweep VORIZA="$BOARD" PATH="$T/bin1" -- /D1
skip_date
expect_rc "not found" 2
{
    banner
    printf 'Using: %s\\DUZOVE.BBS\n\n' "$UBOARD"
    printf '    1:  General discussion\n\n    2:  Sales\n\n'
} | expect_out "not found"
cat <<'ERR' | expect_err "not found"
msgsweep: area 1: rarudu.exe not found in the current directory or along PATH
msgsweep: area 2: rarudu.exe not found in the current directory or along PATH
msgsweep: 2 of 2 areas were not processed (calls that could not be made: 2)
ERR

# Unset PATH: only the working directory is searched.
sweep VORIZA="$BOARD" -- /D1
expect_rc "PATH unset" 2

# A directory named rarudu.exe in the working directory ends the search, and the call fails.
mkdir "$WORK/rarudu.exe"
sweep VORIZA="$BOARD" PATH="$T/bin2" -- /D1
expect_rc "directory shadows" 2
if [ "$HOST" = posix ]; then
    expect_grep "directory shadows" "$T/err" "msgsweep: area 1: cannot run $WORK/rarudu.exe: Is a directory"
else
    # Windows names the full name the search built, with the system's reason.
    expect_grep "directory shadows" "$T/err" "msgsweep: area 1: cannot run $(hostpath "$WORK")\\RARUDU.EXE: "
fi
rmdir "$WORK/rarudu.exe"

# A file that is not executable, or not a program (Windows has no execute permission).
printf 'not a program\n' >"$T/bin1/rarudu.exe"
if [ "$HOST" = posix ]; then
    sweep VORIZA="$BOARD" PATH="$T/bin1:$T/bin2" -- /D1
    expect_rc "not executable" 2
    expect_grep "not executable" "$T/err" "cannot run $T/bin1/rarudu.exe: Permission denied"
fi
chmod +x "$T/bin1/rarudu.exe"
sweep VORIZA="$BOARD" PATH="$T/bin1:$T/bin2" -- /D1
expect_rc "bad format" 2
if [ "$HOST" = posix ]; then
    expect_grep "bad format" "$T/err" "cannot run $T/bin1/rarudu.exe: Exec format error"
else
    expect_grep "bad format" "$T/err" "cannot run $(hostpath "$T/bin1" | tr a-z A-Z)\\RARUDU.EXE: "
    grep -q '%1' "$T/err" && fail "bad format: the system's text keeps its %1"
fi
rm "$T/bin1/rarudu.exe"

# A script whose "#!" interpreter is missing is there all the same: the report names the
# interpreter, also one that is missing only for the carriage return of a DOS line end.
if [ "$HOST" = posix ]; then
    for c in '#!/no/such/sh -e\n|/no/such/sh is missing' \
             '#! /bin/sh\r\necho\r\n|/bin/sh\r is missing (its first line ends in CR LF)'; do
        IFS='|' read -r text want <<<"$c"
        printf "$text" >"$T/bin1/rarudu.exe"
        chmod +x "$T/bin1/rarudu.exe"
        sweep VORIZA="$BOARD" PATH="$T/bin1:$T/bin2" -- /D1
        expect_rc "interpreter $want" 2
        expect_grep "interpreter $want" "$T/err" "msgsweep: area 1: cannot run $T/bin1/rarudu.exe: its interpreter $want"
    done
    rm "$T/bin1/rarudu.exe"
fi

# How the processor ended: an exit code of its own, or the operator's Ctrl-C or Ctrl-\
# raised by itself, is not looked at; any other signal means its area was not processed,
# which standard error says for each area and the status shows. On Windows the stand-in
# ends for a signal as a Windows program would: Ctrl-C with 0xC000013A, a crash with its
# exception code, an end from outside (9, and 3, which has no Windows counterpart) with
# exit code 1; an exit(-1) is no crash.
if [ "$HOST" = posix ]; then
    ends=("RARUDU_EXIT=1|0|" "RARUDU_EXIT=255|0|" "RARUDU_SIGNAL=2|0|" "RARUDU_SIGNAL=3|0|"
          "RARUDU_SIGNAL=11|2|rarudu.exe ended by signal 11 (Segmentation fault)"
          "RARUDU_SIGNAL=9|2|rarudu.exe ended by signal 9 (Killed)")
else
    ends=("RARUDU_EXIT=1|0|" "RARUDU_EXIT=-1|0|" "RARUDU_SIGNAL=2|0|" "RARUDU_SIGNAL=3|0|"
          "RARUDU_SIGNAL=9|0|"
          "RARUDU_SIGNAL=11|2|rarudu.exe ended by exception 0xC0000005 (access violation)"
          "RARUDU_SIGNAL=4|2|rarudu.exe ended by exception 0xC000001D (illegal instruction)"
          "RARUDU_SIGNAL=6|2|rarudu.exe ended by exception 0xC0000409 (fast fail)")
fi
for c in "${ends[@]}"; do
    IFS='|' read -r how want err <<<"$c"
    rm -f "$REC"
    (ulimit -c 0; sweep VORIZA="$BOARD" PATH="$T/bin2" RARUDU_RECORD="$REC" "$how" -- /D1; echo "$RC" >"$T/rc")
    RC=$(cat "$T/rc")
    expect_rc "$how" "$want"
    [ "$(grep -c '^call$' "$REC")" = 2 ] || fail "$how: both areas called"
    expect_grep "$how" "$T/out" "    2:  Sales"
    if [ -z "$err" ]; then
        expect_err "$how" </dev/null
    else
        printf 'msgsweep: area 1: %s\nmsgsweep: area 2: %s\n' "$err" "$err" >"$T/want"
        echo 'msgsweep: 2 of 2 areas were not processed (processors that ended abnormally: 2)' >>"$T/want"
        expect_err "$how" <"$T/want"
    fi
done
# Started with SIGCHLD ignored (kept so across exec), the sweep still sees how each
# processor ended.
if [ "$HOST" = posix ]; then
    RUN=(perl -e '$SIG{CHLD} = "IGNORE"; exec @ARGV or die')
    (ulimit -c 0; sweep VORIZA="$BOARD" PATH="$T/bin2" RARUDU_SIGNAL=9 -- /D1; echo "$RC" >"$T/rc")
    RUN=()
    RC=$(cat "$T/rc")
    expect_rc "SIGCHLD ignored" 2
    expect_grep "SIGCHLD ignored" "$T/err" "msgsweep: area 1: rarudu.exe ended by signal 9 (Killed)"
fi
# A core dump is named when there was one (only where the kernel writes cores into the
# working directory, so that the test can allow one and clean it away; a sanitizer build
# of the stand-in must be told to leave cores on).
if [ "$HOST" = posix ] && [ "$(cat /proc/sys/kernel/core_pattern 2>/dev/null)" = core ]; then
    board '10 C:\MAIL\GENERAL General discussion'
    (ulimit -c unlimited; sweep VORIZA="$BOARD" PATH="$T/bin2" RARUDU_SIGNAL=6 \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}disable_coredump=0" -- /D1; echo "$RC" >"$T/rc")
    RC=$(cat "$T/rc")
    expect_rc "core dump" 2
    expect_grep "core dump" "$T/err" "msgsweep: area 1: rarudu.exe ended by signal 6 (Aborted), core dumped"
    rm -f "$WORK"/core*
    board '10 C:\MAIL\GENERAL General discussion' '20 C:\MAIL\SALES Sales'
fi

# The environment block: the strings, a zero byte, the word 1 and the full name. DOS keeps
# it below 8192 bytes; POSIX has no such limit of its own, so a block of 8192 bytes runs
# here, and only one past the sweep's buffer (256 KiB) is refused. Windows has no limit
# either: the strings reach the processor whole.
cp "$RARUDU" "$WORK/rarudu.exe"
if [ "$HOST" = posix ]; then
    full="C:$(printf '%s' "$WORK" | tr / '\\' | tr a-z A-Z)\\RARUDU.EXE"
    fixed=$(( ${#BOARD} + 8 + 7 + 5 + 3 + ${#full} + 1 ))  # VORIZA=..\0 TZ=UTC\0 BIG=\0, 0 1 0, name
    for s in ${SANENV[@]+"${SANENV[@]}"}; do fixed=$(( fixed + ${#s} + 1 )); done
    for total in 8191 8192; do
        big=$(head -c $(( total - fixed )) /dev/zero | tr '\0' x)
        sweep VORIZA="$BOARD" BIG="$big" -- /D1
        expect_rc "environment of $total bytes" 0
    done
else
    rm -f "$REC"
    big=$(head -c 30000 /dev/zero | tr '\0' x)
    sweep VORIZA="$BOARD" BIG="$big" RARUDU_RECORD="$REC" -- /D1
    expect_rc "environment of 30000 bytes" 0
    expect_grep "environment of 30000 bytes" "$REC" "env=BIG=$big"
fi
# Ten strings of 30,000 bytes (Windows' variables hold at most 32,767 characters).
big=$(head -c 30000 /dev/zero | tr '\0' x)
bigs=()
for i in $(seq 10); do bigs+=("BIG$i=$big"); done
sweep VORIZA="$BOARD" "${bigs[@]}" -- /D1
expect_rc "environment of 300000 bytes" 2
expect_grep "environment of 300000 bytes" "$T/err" \
    "msgsweep: area 1: environment too large for the area processor (262144 bytes or more)"
rm "$WORK/rarudu.exe"

# Between two areas the places are searched anew: a program that appears in an earlier
# place (here in another letter case) is run from there, and one that goes away is missed.
# (Windows compares names without regard to case, and a running program's file cannot be
# deleted there: the stand-in cannot remove itself, so those two cases are POSIX's alone.)
mkdir -p "$T/bin0"
rm -f "$REC"
sweep VORIZA="$BOARD" PATH="$T/bin0:$T/bin2" RARUDU_RECORD="$REC" RARUDU_COPY="$T/bin0/Rarudu.Exe" -- /D1
expect_rc "appears between areas" 0
printf 'exe=%s\nexe=%s\n' "$(hostpath "$T/bin2/rarudu.exe")" "$(hostpath "$T/bin0/Rarudu.Exe")" |
    namecase | diff -u - <(grep '^exe=' "$REC" | namecase) ||
    fail "appears between areas: second area not run from the new place"
if [ "$HOST" = posix ]; then
    rm -f "$REC"
    sweep VORIZA="$BOARD" PATH="$T/bin0:$T/bin2" RARUDU_RECORD="$REC" RARUDU_REMOVE="$T/bin0/Rarudu.Exe" -- /D1
    expect_rc "goes away between areas" 0
    printf 'exe=%s\nexe=%s\n' "$T/bin0/Rarudu.Exe" "$T/bin2/rarudu.exe" | diff -u - <(grep '^exe=' "$REC") ||
        fail "goes away between areas: second area not run from the remaining place"
    rm -f "$REC"
    sweep VORIZA="$BOARD" PATH="$T/bin2" RARUDU_RECORD="$REC" RARUDU_REMOVE="$T/bin2/rarudu.exe" -- /D1
    expect_rc "last one goes away" 2
    expect_grep "last one goes away" "$T/err" "msgsweep: area 2: rarudu.exe not found"
    cp "$RARUDU" "$T/bin2/rarudu.exe"
fi

# Ctrl-C for the process group while the processor runs ends the processor only; the
# sweep goes on with the next area. Each call waits until the test lets it end.
# (POSIX only: Windows has no signals. Wine turns SIGINT into the console's Ctrl-C event,
# but not reliably enough for a test; on Windows this is checked by hand.)
if [ "$HOST" = posix ]; then
    rm -f "$REC" "$GO"
    (cd "$WORK" && clean_exec VORIZA="$BOARD" PATH="$T/bin2" RARUDU_RECORD="$REC" \
        RARUDU_WAIT="$GO" setsid "$MSGSWEEP" /D1 </dev/null >"$T/out" 2>"$T/err") &
    pid=$!
    started "$pid"
    called 1
    kill -INT -- "-$pid"
    called 2
    let_go
    wait_pid 10 "$pid"
    expect_rc "SIGINT during a call" 0
    [ "$(grep -c '^call$' "$REC")" = 2 ] || fail "SIGINT during a call: second area not called"
    [ "$(grep -c '^end$' "$REC")" = 1 ] || fail "SIGINT during a call: first call not ended by it"
fi

finish
