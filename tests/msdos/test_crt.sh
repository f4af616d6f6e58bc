# SPDX-License-Identifier: MIT
# The DOS C runtime's formatter in DOSBox: CRTCASES.COM runs its table of cases and writes
# each one that fails, then the count. One DOSBox start.
. "$(dirname "$0")/dosbox.sh"

cp "$CRTCASES" "$C/CRTCASES.COM"
# (The shell opens the redirection of an IF even when it is false: CRT.ST always exists.)
dos 'C:\CRTCASES.COM >C:\CRT.OUT' 'IF ERRORLEVEL 1 ECHO failed>C:\CRT.ST'
start

CHECKS=$((CHECKS + 1))
if grep -q failed "$C/CRT.ST" 2>/dev/null ||
    ! tr -d '\r' <"$C/CRT.OUT" 2>/dev/null | grep -qx 'crt: [0-9]* cases, 0 failed'; then
    fail "the formatter's cases"
    tr -d '\r' <"$C/CRT.OUT" 2>/dev/null
fi
# Standard output in text mode: every line ends in CR LF.
CHECKS=$((CHECKS + 1))
tail -c 2 "$C/CRT.OUT" 2>/dev/null | od -An -c | grep -q '\\r  *\\n' || fail "CRT.OUT: no CR LF at its end"
finish
