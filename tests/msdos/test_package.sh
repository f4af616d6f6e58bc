# SPDX-License-Identifier: MIT
# The DOS package: a ZIP that holds MSGSWEEP.COM, exactly as built, and the licence, and
# nothing else.
. "$(dirname "$0")/dosbox.sh"

(cd "$T" && cpack -G ZIP -B "$T/pkg" --config "$BUILD_DIR/CPackConfig.cmake" >"$T/cpack.log" 2>&1) ||
    { fail "cpack failed"; cat "$T/cpack.log"; }
ZIP=$T/pkg/msgsweep-$VERSION-dos.zip
CHECKS=$((CHECKS + 1))
(cd "$T" && cmake -E tar tf "$ZIP") >"$T/list" 2>&1
[ "$(sort "$T/list" | tr '\n' ' ')" = "LICENSE.TXT MSGSWEEP.COM " ] ||
    { fail "the ZIP holds: $(cat "$T/list")"; }
mkdir -p "$T/x"
(cd "$T/x" && cmake -E tar xf "$ZIP")
CHECKS=$((CHECKS + 1))
cmp -s "$T/x/MSGSWEEP.COM" "$MSGSWEEPCOM" || fail "MSGSWEEP.COM in the ZIP differs from the build's"
CHECKS=$((CHECKS + 1))
cmp -s "$T/x/LICENSE.TXT" "$SOURCE_DIR/LICENSE" || fail "the ZIP's licence differs from LICENSE"
finish
