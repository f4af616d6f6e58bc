# SPDX-License-Identifier: MIT
# The Debian package: its fields and files, lintian's verdict, the packaged program at
# work, and the systemd examples as systemd-analyze reads them.
. "$(dirname "$0")/lib.sh"
# The Windows build's package is the ZIP archive, checked in test_install.sh.
if [ "$HOST" = win32 ]; then echo "skipped: the Debian package is POSIX's"; exit 77; fi
need cpack dpkg-deb dpkg-parsechangelog lintian systemd-analyze systemd-escape readelf man

(cd "$T" && cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$T/pkg" >"$T/cpack" 2>&1) ||
    { fail "cpack failed"; cat "$T/cpack"; }
deb=$(ls "$T"/pkg/msgsweep_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "no package built"; finish; exit; }
ROOT=$T/debroot
dpkg-deb -x "$deb" "$ROOT"
DOC=$ROOT/usr/share/doc/msgsweep

# The control fields.
CHECKS=$((CHECKS + 1))
field() { dpkg-deb -f "$deb" "$1"; }
while read -r name want; do
    [ "$(field "$name")" = "$want" ] || fail "field $name is '$(field "$name")', expected '$want'"
done <<FIELDS
Package msgsweep
Version $VERSION
Section utils
Priority optional
Recommends dosbox
FIELDS
field Depends | grep -q libc6 || fail "package dependencies not computed"

# lintian: no error and no warning. Its informational tags are shown, not counted.
CHECKS=$((CHECKS + 1))
lintian --info --display-info --pedantic --fail-on error,warning "$deb" >"$T/lintian" 2>&1 ||
    fail "lintian fails the package"
grep -v '^running with root privileges' "$T/lintian" >"$T/tags" || true
grep -q '^[EW]: ' "$T/tags" && fail "lintian reports errors or warnings"
[ -s "$T/tags" ] && { echo "lintian says:"; cat "$T/tags"; }

# The copyright file carries the licence text of LICENSE, in the machine-readable form;
# the changelog's latest entry is this version.
CHECKS=$((CHECKS + 1))
head -1 "$DOC/copyright" | grep -q '^Format: .*copyright-format/1.0/' || fail "copyright: no Format line"
# The text is one field: each line indented, an empty line written as " .".
sed -n '/^License: Expat$/,$p' "$DOC/copyright" | tail -n +2 >"$T/field"
grep -qv '^ ' "$T/field" && fail "copyright: the licence text leaves its field"
sed 's/^ //; s/^\.$//' "$T/field" >"$T/licence"
sed -n '/^Permission is hereby granted/,$p' "$SOURCE_DIR/LICENSE" |
    diff -u - "$T/licence" || fail "copyright: licence text differs from LICENSE"
zcat "$DOC/changelog.gz" >"$T/changelog" || fail "changelog.gz is no gzip file"
[ "$(dpkg-parsechangelog -l "$T/changelog" -S Version)" = "$VERSION" ] ||
    fail "changelog: latest entry is not version $VERSION"

# Debug sections are gone from every binary and archive member; the program still runs.
CHECKS=$((CHECKS + 1))
find "$ROOT" -type f | while read -r f; do
    readelf -SW "$f" 2>/dev/null | grep -q '\.debug_' && fail "debug sections left in ${f#"$ROOT"}"
done
# Its relocations are read-only once it runs.
readelf -lW "$ROOT/usr/bin/msgsweep" | grep -q GNU_RELRO || fail "program without RELRO"
readelf -dW "$ROOT/usr/bin/msgsweep" | grep -q 'FLAGS.*BIND_NOW' || fail "program not bound at start-up"
MSGSWEEP=$ROOT/usr/bin/msgsweep
sweep -- --version
printf 'msgsweep %s\n' "$VERSION" | expect_out "packaged version"

# The packaged program runs a test run of the example board with the switches of the
# example settings file of the board in /srv/bbs.
inst=$(systemd-escape --path /srv/bbs)
switches=$(sed -n 's/^MSGSWEEP_SWITCHES=//p' "$DOC/examples/bbs.conf")
[ -n "$switches" ] || fail "bbs.conf sets no switches"
# shellcheck disable=SC2086 # the switches are words, as systemd splits them
sweep VORIZA="$EXAMPLES/board" -- $switches /N
expect_rc "packaged test run" 0
[ "$(grep -c 'would have been called' "$T/out")" = 5 ] || fail "packaged test run: five areas"

# The units stand in the system unit directory and start the packaged program; the
# description promises only what the package holds (the cron example among it).
CHECKS=$((CHECKS + 1))
UNITS=$ROOT/lib/systemd/system
for u in msgsweep@.service msgsweep@.timer; do
    [ -f "$UNITS/$u" ] || fail "$u is not in /lib/systemd/system"
done
grep -q '^ExecStart=/usr/bin/msgsweep ' "$UNITS/msgsweep@.service" ||
    fail "the packaged service does not start /usr/bin/msgsweep"
grep -q ' bbs .*msgsweep ' "$DOC/examples/msgsweep" 2>/dev/null || fail "no cron example"
field Description | grep -q cron || fail "the description does not name the cron example"
# The README shows the cron example as the package ships it (the container test runs it).
grep -v '^#' "$DOC/examples/msgsweep" | while IFS= read -r line; do
    grep -qxF -- "    $line" "$SOURCE_DIR/README.md" || fail "README: the cron example's line [$line] differs"
done

# systemd-analyze verify on copies of the units that start the packaged program and find
# the packaged manual, for the instance of the board in /srv/bbs. Without systemd as the
# init process it still parses and checks them; any message counts as a failure.
CHECKS=$((CHECKS + 1))
mkdir -p "$T/units"
for u in "$UNITS"/msgsweep@.service "$UNITS"/msgsweep@.timer; do
    sed "s|=/usr/bin/msgsweep |=$ROOT/usr/bin/msgsweep |" "$u" >"$T/units/${u##*/}"
done
grep -q "^ExecStart=$ROOT/usr/bin/msgsweep " "$T/units/msgsweep@.service" || fail "service: ExecStart"
(cd "$T/units" && MANPATH=$ROOT/usr/share/man SYSTEMD_LOG_COLOR=0 \
    systemd-analyze verify "./msgsweep@$inst.service" "./msgsweep@$inst.timer") >"$T/verify" 2>&1 ||
    fail "systemd-analyze verify fails"
[ -s "$T/verify" ] && { fail "systemd-analyze verify complains"; cat "$T/verify"; }
# The hardening and settings that the README and the manual describe.
for want in Type=oneshot StandardInput=null ProtectSystem=strict ReadWritePaths=%f \
    WorkingDirectory=%f Environment=VORIZA=%f PrivateTmp=yes NoNewPrivileges=yes KillMode=mixed \
    'EnvironmentFile=/etc/msgsweep%f.conf'; do
    expect_grep "service sets $want" "$T/units/msgsweep@.service" "$want"
done
expect_grep "timer catches up" "$T/units/msgsweep@.timer" Persistent=true

# The sandbox as systemd rates it, without a running systemd: 1.5 at most ("OK").
CHECKS=$((CHECKS + 1))
exposure=$(cd "$T/units" && systemd-analyze security --offline=yes "./msgsweep@$inst.service" 2>/dev/null |
    sed -n 's/^.*Overall exposure level for .*: \([0-9.]*\) .*$/\1/p')
awk -v e="${exposure:-99}" 'BEGIN { exit !(e <= 1.5) }' || fail "exposure ${exposure:-unknown} above 1.5"

finish
