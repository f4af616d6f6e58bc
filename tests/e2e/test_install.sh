# Help and version without side effects, the manual page, the install rules and the
# package: Debian's on POSIX, a ZIP archive for Windows.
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
for sec in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES '"EXIT STATUS"' EXAMPLES '"SEE ALSO"'; do
    expect_grep "manual section $sec" "$MAN" ".SH $sec"
done
CHECKS=$((CHECKS + 1))
groff -man -Tutf8 -ww -z "$MAN" 2>"$T/groff" || fail "manual does not render"
[ -s "$T/groff" ] && { fail "manual renders with warnings"; cat "$T/groff"; }

# cmake --install puts in the program, the manual, the library and its header: no more,
# and not the stand-in.
cmake --install "$BUILD_DIR" --prefix "$T/root" >/dev/null || fail "install failed"
(cd "$T/root" && find . -type f | sort) >"$T/files"
if [ "$HOST" = posix ]; then
    printf '%s\n' ./bin/msgsweep ./include/msgsweep/toolkit.h ./lib/libmsgsweep-toolkit.a \
        ./share/man/man1/msgsweep.1
else
    printf '%s\n' ./README.md ./include/msgsweep/toolkit.h ./lib/libmsgsweep-toolkit.a \
        ./msgsweep.exe ./msgsweep.txt
fi | diff -u - "$T/files" || fail "installed files"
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
        (cd "$T/zip"/msgsweep-* && find . -type f | sort) | diff -u "$T/files" - ||
            fail "ZIP archive: files"
        txt=$(ls "$T"/zip/msgsweep-*/msgsweep.txt)
        CHECKS=$((CHECKS + 1))
        grep -q 'EXIT STATUS' "$txt" || fail "ZIP archive: manual text has no EXIT STATUS"
        grep -qv $'\r$' "$txt" && fail "ZIP archive: manual text has lines without CR LF"
        MSGSWEEP=$(ls "$T"/zip/msgsweep-*/msgsweep.exe)
        sweep -- --version
        printf 'msgsweep %s\n' "$VERSION" | expect_out "archived version"
    else
        fail "no ZIP archive built"
    fi
    finish
    exit
fi

# The Debian package: its fields, and the installed program working from a temporary root.
(cd "$T" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$T/pkg" >"$T/cpack" 2>&1) ||
    { fail "cpack failed"; cat "$T/cpack"; }
deb=$(ls "$T"/pkg/msgsweep_*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
    CHECKS=$((CHECKS + 1))
    [ "$(dpkg-deb -f "$deb" Package)" = msgsweep ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "package version"
    dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "package dependencies not computed"
    dpkg-deb -f "$deb" Maintainer | grep -q . || fail "package maintainer"
    dpkg-deb -x "$deb" "$T/debroot"
    MSGSWEEP=$T/debroot/usr/bin/msgsweep
    sweep -- --version
    printf 'msgsweep %s\n' "$VERSION" | expect_out "packaged version"
    sweep VORIZA="$EXAMPLES/board" -- /D100 /E30 /X /N
    expect_rc "packaged test run" 0
    [ "$(grep -c 'would have been called' "$T/out")" = 5 ] || fail "packaged test run: five areas"
    expect_grep "packaged manual" <(cd "$T/debroot" && find . -name msgsweep.1) "./usr/share/man/man1/msgsweep.1"
else
    fail "no package built"
fi

finish
