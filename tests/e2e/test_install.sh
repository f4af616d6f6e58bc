# SPDX-License-Identifier: MIT
# Help and version without side effects, each host's help and manual page, the DOSBox
# runner's help, the README's first board followed as written, and the install rules (the
# Debian package is test_package.sh); for Windows the ZIP archive and a trial from it.
. "$(dirname "$0")/lib.sh"

# Help, in each spelling and anywhere on the line: usage on standard output, status 0, and
# the board is not read (its list file is missing, which would otherwise give status 1).
mkdir -p "$T/bin"
cp "$RARUDU" "$T/bin/rarudu.exe"
for h in --help -h '/?' '-?'; do
    sweep VORIZA="$T/none" PATH="$T/bin" RARUDU_RECORD="$T/rec" -- /D1 "$h" /N
    expect_rc "help $h" 0
    head -1 "$T/out" | grep -q '^Usage: msgsweep ' || fail "help $h: no usage line"
    grep -q 'Using:' "$T/out" && fail "help $h: the board was read"
done
[ -e "$T/rec" ] && fail "help ran the area processor"

# Words that only look like help are handled as the switch lookup says.
for w in /H -help --HELP; do
    sweep VORIZA="$T/none" -- "$w"
    expect_rc "$w is no help" 1
done

sweep VORIZA="$T/none" -- /N --version
expect_rc "version" 0
printf 'msgsweep %s\n' "$VERSION" | expect_out "version"

# The usage text, the manual page and the README name the same switches and statuses.
MAN=$SOURCE_DIR/doc/msgsweep.1
sweep -- --help
for s in /D /R /B /E /X /N /A VORIZA PATH; do
    expect_grep "usage names $s" "$T/out" "$s"
    expect_grep "manual names $s" "$MAN" "$s"
    expect_grep "README names $s" "$SOURCE_DIR/README.md" "$s"
done
expect_grep "manual version" "$MAN" "\"msgsweep $VERSION\""

# Each host's help and manual page tell that host's settings, statuses and an example in
# its own shell, and nothing of another host's: host|what they hold|what they must not.
# The manual is one source; doc/hostpage.awk makes each host's page of it.
HOSTDOC=(
    'posix|MSGSWEEP_DRIVES;128+n;VORIZA=/srv/bbs msgsweep /D100 /E30 /X /N|SET VORIZA;SWEEP.BAT;ERRORLEVEL;0xC000013A'
    'win32|SET VORIZA=C:\BBS;SWEEP.BAT;0xC000013A;another live sweep|MSGSWEEP_DRIVES;128+;cron;systemd;/srv/bbs;SIGTERM;SIGHUP'
    'msdos|SET VORIZA=C:\BBS;SWEEP.BAT;IF ERRORLEVEL|MSGSWEEP_DRIVES;128+;cron;systemd;/srv/bbs;SIGTERM;SIGHUP;0xC000013A;another live sweep'
)
# The help's last line points to the host's manual.
declare -A MANUAL_POINTER=([posix]='The whole reference: man msgsweep'
    [win32]='The whole reference: msgsweep.txt, beside msgsweep.exe')
for row in "${HOSTDOC[@]}"; do
    IFS='|' read -r h has hasnot <<<"$row"
    awk -v host="$h" -f "$SOURCE_DIR/doc/hostpage.awk" "$MAN" >"$T/$h.1" || fail "no $h page"
    CHECKS=$((CHECKS + 1))
    groff -man -Tutf8 -ww -z "$T/$h.1" 2>"$T/groff" || fail "the $h page does not render"
    [ -s "$T/groff" ] && { fail "the $h page renders with warnings"; cat "$T/groff"; }
    # The page as a reader sees it, lines joined, so that a phrase broken over two lines
    # is found.
    groff -man -rHY=0 -Tascii -P-cbou "$T/$h.1" 2>/dev/null | tr -s ' \n' '  ' >"$T/$h.txt"
    docs=("$T/$h.txt")
    [ "$h" = "$HOST" ] && docs+=("$T/out")
    for doc in "${docs[@]}"; do
        IFS=';' read -r -a words <<<"$has"
        for w in "${words[@]}"; do expect_grep "$h: $(basename "$doc") names $w" "$doc" "$w"; done
        IFS=';' read -r -a words <<<"$hasnot"
        for w in "${words[@]}"; do
            CHECKS=$((CHECKS + 1))
            grep -qF -- "$w" "$doc" && fail "$h: $(basename "$doc") names $w"
        done
    done
done
# The source shown as it is (man -l doc/msgsweep.1, a viewer of the repository) reads as
# the POSIX page, nothing of the other hosts' parts; a part without posix that the source
# would show is refused.
CHECKS=$((CHECKS + 1))
groff -man -Tutf8 "$MAN" 2>&1 | cmp -s - <(groff -man -Tutf8 "$T/posix.1" 2>&1) ||
    fail "doc/msgsweep.1 shown as it is is not the POSIX page"
printf '%s\n' '.TH X 1' '.\" host: win32' 'Windows only' '.\" host: all' >"$T/bad.1"
CHECKS=$((CHECKS + 1))
awk -v host=posix -f "$SOURCE_DIR/doc/hostpage.awk" "$T/bad.1" >/dev/null 2>&1 &&
    fail "hostpage.awk takes a Windows part that the source would show"
# On DOS there is no lock: no status 4 in its list of statuses.
grep -qx '\.B 4' "$T/msdos.1" && fail "the DOS page has a status 4"
CHECKS=$((CHECKS + 1))
[ "$(tail -1 "$T/out")" = "${MANUAL_POINTER[$HOST]}" ] || fail "help ends with: $(tail -1 "$T/out")"
CHECKS=$((CHECKS + 1))

expect_grep "posix page section FILES" "$T/posix.1" ".SH FILES"
for man in "$T/posix.1" "$SOURCE_DIR/doc/msgsweep-dosbox.1"; do
    for sec in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT '"EXIT STATUS"' EXAMPLES '"SEE ALSO"'; do
        expect_grep "$(basename "$man") section $sec" "$man" ".SH $sec"
    done
    # man itself, as a user reads the page; it reports groff's warnings but exits 0 on them.
    if command -v man >/dev/null; then
        CHECKS=$((CHECKS + 1))
        MANWIDTH=80 man --warnings -l "$man" >/dev/null 2>"$T/man" || fail "man cannot show $man"
        [ -s "$T/man" ] && { fail "man --warnings warns on $man"; cat "$T/man"; }
    elif [ "${CI:-}" = true ]; then
        fail "man is not installed"
    fi
done
CHECKS=$((CHECKS + 1))
groff -man -Tutf8 -ww -z "$SOURCE_DIR/doc/msgsweep-dosbox.1" 2>"$T/groff" &&
    [ ! -s "$T/groff" ] || { fail "msgsweep-dosbox.1 renders with warnings"; cat "$T/groff"; }

# The README's first board, as a reader follows it: its list gives the test run the README
# shows, and its stand-in, over the one-area list, the trial output it shows.
if [ "$HOST" = posix ]; then
    RM=$SOURCE_DIR/README.md
    # between START: the README's lines after the line holding START, up to "EOF", with
    # the four blanks of a code block removed; fenced START: the first fenced block after it.
    between() { awk -v start="$1" 'p && /^ *EOF$/ { exit } p { sub(/^    /, ""); print } index($0, start) { p = 1 }' "$RM"; }
    fenced() { awk -v start="$1" 'p == 2 && /^```$/ { exit } p == 2 { print } p == 1 && /^```$/ { p = 2 } !p && index($0, start) { p = 1 }' "$RM"; }
    mkdir -p "$T/rm/trial"
    between 'sudo tee /srv/bbs/DUZOVE.BBS' >"$T/rm/DUZOVE.BBS"
    between 'sudo tee /srv/bbs/trial/rarudu.exe' >"$T/rm/trial/rarudu.exe"
    chmod +x "$T/rm/trial/rarudu.exe"
    printf '10 MAIL\\GENERAL General discussion\n' >"$T/rm/TRIAL.BBS"
    CHECKS=$((CHECKS + 1))
    [ "$(wc -l <"$T/rm/DUZOVE.BBS")" = 4 ] || fail "README: the first board has not four lines"
    # The README's board is in /srv/bbs; this one is in $T/rm, so its Using: line differs.
    WORK=$T/rm
    sweep VORIZA="$T/rm" -- /D100 /E30 /N
    expect_rc "README first board" 0
    sed -i '/^Date\/Time/d; s|^Using: .*|Using: /SRV/BBS\\DUZOVE.BBS|' "$T/out"
    fenced 'VORIZA=/srv/bbs msgsweep /D100 /E30 /N' | sed '/^Date\/Time/d' |
        expect_out "README first board: the test run shown"
    sweep VORIZA="$T/rm" PATH="$T/rm/trial:/usr/bin:/bin" -- /D100 /E30 /ATRIAL.BBS
    expect_rc "README trial with the stand-in" 0
    expect_grep "README trial with the stand-in" "$T/out" \
        "rarudu.exe called in $T/rm with: [/D] [MAIL\GENERAL\] [100] [/D30]"
    expect_grep "README shows the trial" "$RM" "rarudu.exe called in /srv/bbs with: [/D] [MAIL\GENERAL\] [100] [/D30]"
    WORK=$T/work
fi

# cmake --install puts in the program, the DOSBox runner with its launcher (where nasm built
# it), the manual pages, the library and its header, the copyright file and changelog, and
# the scheduling examples: no more, and not the stand-ins. For Windows: the program, the
# manual as text, the README, the licence, the library and its header, the example board,
# and the stand-in in a folder of its own, never beside the program or in the board.
cmake --install "$BUILD_DIR" --prefix "$T/root" >/dev/null || fail "install failed"
(cd "$T/root" && find . -type f | sort) >"$T/files"
# The installed service starts the installed program.
if [ "$HOST" = posix ]; then
    CHECKS=$((CHECKS + 1))
    grep -q "^ExecStart=$T/root/bin/msgsweep " "$T/root/lib/systemd/system/msgsweep@.service" ||
        fail "the installed service does not start $T/root/bin/msgsweep"
fi
if [ "$HOST" = win32 ]; then
    printf '%s\n' ./LICENSE ./README.md ./example/DUZOVE.BBS ./include/msgsweep/toolkit.h \
        ./lib/libmsgsweep-toolkit.a ./msgsweep.exe ./msgsweep.txt ./standin/rarudu.exe
else {
    printf '%s\n' ./bin/msgsweep ./bin/msgsweep-dosbox ./include/msgsweep/toolkit.h \
        ./lib/libmsgsweep-toolkit.a \
        ./share/doc/msgsweep/changelog.gz ./share/doc/msgsweep/copyright \
        ./lib/systemd/system/msgsweep@.service ./lib/systemd/system/msgsweep@.timer \
        ./share/doc/msgsweep/examples/bbs.conf ./share/doc/msgsweep/examples/msgsweep \
        ./share/man/man1/msgsweep-dosbox.1 ./share/man/man1/msgsweep.1
} | sort; fi | diff -u - "$T/files" || fail "installed files"
CHECKS=$((CHECKS + 1))

# For Windows: a ZIP archive of the same files, whose program works; the manual is plain
# text with CR LF line ends.
if [ "$HOST" = win32 ]; then
    (cd "$T" && cpack -G ZIP --config "$BUILD_DIR/CPackConfig.cmake" -B "$T/pkg" >"$T/cpack" 2>&1) ||
        { fail "cpack failed"; cat "$T/cpack"; }
    zip=$(ls "$T"/pkg/msgsweep-*.zip 2>/dev/null | head -1)
    if [ -n "$zip" ]; then
        mkdir -p "$T/zip"
        (cd "$T/zip" && cmake -E tar xf "$zip") || fail "ZIP archive does not unpack"
        (cd "$T/zip" && find . -type f | sort) | diff -u "$T/files" - ||
            fail "ZIP archive: files"
        txt=$(ls "$T"/zip/msgsweep.txt)
        CHECKS=$((CHECKS + 1))
        grep -q 'EXIT STATUS' "$txt" || fail "ZIP archive: manual text has no EXIT STATUS"
        grep -qv $'\r$' "$txt" && fail "ZIP archive: manual text has lines without CR LF"
        # It is the Windows page, as a reader sees it.
        CHECKS=$((CHECKS + 1))
        tr -d '\r' <"$txt" | tr -s ' \n' '  ' | cmp -s - "$T/win32.txt" ||
            fail "ZIP archive: msgsweep.txt is not the Windows page"
        CHECKS=$((CHECKS + 1))
        grep -qv $'\r$' "$T"/zip/example/DUZOVE.BBS &&
            fail "ZIP archive: the example board has lines without CR LF"
        # Its programs carry no debug sections.
        for exe in msgsweep.exe standin/rarudu.exe; do
            CHECKS=$((CHECKS + 1))
            x86_64-w64-mingw32-objdump -h "$T/zip/$exe" | grep -q '\.debug_' &&
                fail "ZIP archive: $exe keeps its debug sections"
        done
        MSGSWEEP=$(ls "$T"/zip/msgsweep.exe)
        sweep -- --version
        printf 'msgsweep %s\n' "$VERSION" | expect_out "archived version"
        # A trial as the README shows it: in the unpacked example board, a test run, then a
        # live run with the stand-in copied in for it.
        ZB=$(ls -d "$T"/zip/example)
        WORK=$ZB
        sweep VORIZA="$(hostpath "$ZB")" -- /D100 /E30 /X /N
        expect_rc "ZIP board test run" 0
        expect_grep "ZIP board test run" "$T/out" 'RARUDU /D C:\BBS\NET\ECHO01\ 100 /D30 /RX (would have been called)'
        cp "$ZB/../standin/rarudu.exe" "$ZB/"
        sweep VORIZA="$(hostpath "$ZB")" -- /D100 /E30 /X
        expect_rc "ZIP board live run with the stand-in" 0
        expect_grep "ZIP board live run with the stand-in" "$T/out" \
            'rarudu.exe (stand-in) called with: [/D] [C:\BBS\NET\ECHO01\] [100] [/D30] [/RX]'
        # The README's trial, its lines as they stand, in a batch file that Wine's cmd runs,
        # with the ZIP unpacked to C:\msgsweep as the README says.
        cdrive=${RUNNER[1]}/drive_c
        rm -rf "$cdrive/msgsweep"
        mkdir -p "$cdrive/msgsweep"
        on_exit "rm -rf '$cdrive/msgsweep' '$cdrive/readme-trial.bat'"
        (cd "$cdrive/msgsweep" && cmake -E tar xf "$zip")
        sed -n '/^    CD \/D C:\\msgsweep\\example$/,/^    DEL rarudu.exe$/s/^    //p' \
            "$SOURCE_DIR/README.md" >"$T/trial"
        CHECKS=$((CHECKS + 1))
        [ "$(wc -l <"$T/trial")" -ge 5 ] || fail "README: the Windows trial's lines not found"
        { echo '@ECHO OFF'; cat "$T/trial"; } | sed 's/$/\r/' >"$cdrive/readme-trial.bat"
        (cd "$T" && env -i "${RUNNER[@]}" cmd /c 'C:\readme-trial.bat' </dev/null >"$T/out" 2>"$T/err")
        RC=$?
        expect_rc "README's Windows trial" 0
        tr -d '\r' <"$T/out" >"$T/out.lf" && mv "$T/out.lf" "$T/out"
        expect_grep "README's Windows trial: the test run" "$T/out" \
            'RARUDU /D C:\BBS\NET\ECHO01\ 100 /D30 /RX (would have been called)'
        expect_grep "README's Windows trial: the live run" "$T/out" \
            'rarudu.exe (stand-in) called with: [/D] [C:\BBS\NET\ECHO01\] [100] [/D30] [/RX]'
        CHECKS=$((CHECKS + 1))
        [ -e "$cdrive/msgsweep/example/rarudu.exe" ] && fail "README's Windows trial leaves the stand-in"
    else
        fail "no ZIP archive built"
    fi
fi

# The DOSBox runner's help and version need no setting and run nothing: usage or version on
# standard output, status 0. As the first argument only: later ones are the DOS tail.
if [ "$HOST" = posix ]; then
    RUNNER_BIN=$BUILD_DIR/dosrun/runner/msgsweep-dosbox
    (clean_exec "$RUNNER_BIN" --help >"$T/out" 2>"$T/err"); RC=$?
    expect_rc "runner --help" 0
    expect_err "runner --help" </dev/null
    head -1 "$T/out" | grep -q '^Usage: msgsweep-dosbox ' || fail "runner --help: no usage line"
    CHECKS=$((CHECKS + 1))
    [ "$(tail -1 "$T/out")" = 'The whole reference: man msgsweep-dosbox' ] ||
        fail "runner --help ends with: $(tail -1 "$T/out")"
    for s in MSGSWEEP_DOS_PROGRAM MSGSWEEP_DRIVES MSGSWEEP_DOS_TIMEOUT MSGSWEEP_DOS_CYCLES \
        MSGSWEEP_DOS_ENV MSGSWEEP_DOSBOX MSGSWEEP_DOS_CONFINE; do
        expect_grep "runner --help names $s" "$T/out" "$s"
        expect_grep "runner manual names $s" "$SOURCE_DIR/doc/msgsweep-dosbox.1" "$s"
    done
    (clean_exec "$RUNNER_BIN" --version >"$T/out" 2>"$T/err"); RC=$?
    expect_rc "runner --version" 0
    printf 'msgsweep-dosbox %s\n' "$VERSION" | expect_out "runner --version"
    # Later in the line --help is the DOS program's: the run is attempted (and refused here,
    # with no drive map).
    (clean_exec "$RUNNER_BIN" /D --help >"$T/out" 2>"$T/err"); RC=$?
    expect_rc "runner /D --help" 143
    expect_grep "runner /D --help" "$T/err" "MSGSWEEP_DRIVES is not set"
fi

# The installed runner carries its launcher (the emulator stands in as false); POSIX only:
# the Windows build embeds the launcher too, but has no runner.
if [ "$HOST" = posix ] && [ -f "$BUILD_DIR/dosrun/launch.com" ]; then
    (cd "$T/root/bin" && clean_exec PATH=/usr/bin:/bin MSGSWEEP_DRIVES="C=$T/root/bin" MSGSWEEP_DOSBOX=false \
        MSGSWEEP_DOS_PROGRAM="$T/root/bin/msgsweep" "$T/root/bin/msgsweep-dosbox" 2>"$T/err")
    expect_grep "installed runner" "$T/err" "the emulator /usr/bin/false ended before its launcher ran"
fi

finish
