#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds a Windows DOSBox (dosbox.exe, 64-bit, static: no DLL beside it) from Debian's own
# source packages of SDL 1.2 and DOSBox with mingw-w64, and prints its full path.
#
#   scripts/dosbox-win.sh            the path of dosbox.exe, building it first if needed
#
# The build is kept in ${XDG_CACHE_HOME:-$HOME/.cache}/msgsweep/dosbox-win/KEY/, KEY naming
# the two source packages' versions and this recipe's revision, so a second run on the
# same machine builds nothing. Where apt has no source entries, it adds a file of them
# made from Debian's configured ones (root, or through sudo), then fetches the sources with
# apt-get source. Everything but the path goes to standard error.
set -euo pipefail

# Raised whenever the recipe below changes what it builds.
recipe=1
triple=x86_64-w64-mingw32
cache=${XDG_CACHE_HOME:-$HOME/.cache}/msgsweep/dosbox-win

say() { echo "dosbox-win: $*" >&2; }
die() { say "$*"; exit 1; }

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
apt_updated=
apt_update() {
    [ -n "$apt_updated" ] && return 0
    say "apt-get update"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2 ||
        die "apt-get update failed"
    apt_updated=1
}

# source_version BINARY: the version of the source package that the candidate of BINARY is
# built from ("Source: dosbox (0.74-3-4)" beside "Version: 0.74-3-4+b1"; with no version
# in Source, or no Source field, the binary's own version).
#   dosbox        -> dosbox 0.74-3-4
#   libsdl1.2-dev -> libsdl1.2 1.2.15+dfsg2-8
source_version() {
    apt-cache show --no-all-versions "$1" 2>/dev/null | awk -v bin="$1" '
        /^Package:/ { pkg = $2 }
        /^Version:/ { ver = $2 }
        /^Source:/  { src = $2; if ($3 != "") { sver = $3; gsub(/[()]/, "", sver) } }
        /^$/ && pkg != "" { exit }
        END {
            if (pkg == "") exit 1
            if (src == "") src = pkg
            if (sver == "") sver = ver
            print src, sver
        }'
}

lookup() {
    local v
    v=$(source_version "$1") || { apt_update; v=$(source_version "$1") ||
        die "apt knows no package $1"; }
    echo "$v"
}
read -r sdl_src sdl_ver <<<"$(lookup libsdl1.2-dev)"
read -r dosbox_src dosbox_ver <<<"$(lookup dosbox)"
key="${dosbox_src}_${dosbox_ver}+${sdl_src}_${sdl_ver}+r${recipe}"
out=$cache/$key
if [ -x "$out/dosbox.exe" ]; then
    echo "$out/dosbox.exe"
    exit 0
fi

# One build at a time per cache: a second caller waits for the first, then finds its result.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -x "$out/dosbox.exe" ]; then
    echo "$out/dosbox.exe"
    exit 0
fi

# What the build needs: the cross compiler, make, dpkg-source for apt-get source, and the
# autotools that regenerate DOSBox's configure as Debian's own build does.
need=()
for p in gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 make dpkg-dev autoconf automake; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    apt_update
    say "installing: ${need[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${need[@]}" >&2 || die "cannot install ${need[*]}"
fi

# Source entries: where apt has none for DOSBox, one file of them, copied from Debian's
# configured binary ones (deb822: the same stanzas as deb-src; one-line form: each deb line
# again as deb-src).
if ! apt-cache showsrc "$dosbox_src" 2>/dev/null | grep -q '^Package:'; then
    src_list=
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        src_list=/etc/apt/sources.list.d/msgsweep-deb-src.sources
        sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' \
            /etc/apt/sources.list.d/debian.sources >"${TMPDIR:-/tmp}/msgsweep-deb-src.$$"
    elif [ -f /etc/apt/sources.list ] && grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
        src_list=/etc/apt/sources.list.d/msgsweep-deb-src.list
        sed -nE 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list \
            >"${TMPDIR:-/tmp}/msgsweep-deb-src.$$"
    else
        die "apt has no source entries for $dosbox_src and no Debian entries to make them from"
    fi
    say "adding source entries: $src_list"
    "${sudo[@]}" install -m 644 "${TMPDIR:-/tmp}/msgsweep-deb-src.$$" "$src_list"
    rm -f "${TMPDIR:-/tmp}/msgsweep-deb-src.$$"
    apt_updated=
    apt_update
fi

work=$(mktemp -d "$cache/.build.XXXXXX")
[ -n "${DOSBOX_WIN_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
start=$SECONDS
jobs=$(nproc 2>/dev/null || echo 4)
(
    cd "$work"
    say "apt-get source $sdl_src=$sdl_ver $dosbox_src=$dosbox_ver"
    apt-get source -qq "$sdl_src=$sdl_ver" "$dosbox_src=$dosbox_ver" >&2
) || die "apt-get source failed"
sdl_dir=$(find "$work" -maxdepth 1 -type d -name "${sdl_src%%1.2}*" | head -1)
dosbox_dir=$(find "$work" -maxdepth 1 -type d -name "${dosbox_src}-*" | head -1)
[ -d "$sdl_dir" ] && [ -d "$dosbox_dir" ] || die "the unpacked sources are not in $work"

# SDL 1.2 as a static library: no DirectX (mingw's headers lack its old SDK), and SDL's
# standard output and error left alone rather than sent to files beside the program.
(
    cd "$sdl_dir"
    ./configure --host=$triple --prefix="$work/sdl" --disable-shared --enable-static \
        --disable-directx --disable-stdio-redirect >"$work/sdl-configure.log" 2>&1
    make -j"$jobs" >"$work/sdl-make.log" 2>&1
    make install >>"$work/sdl-make.log" 2>&1
) || { tail -n 30 "$work"/sdl-*.log >&2; die "building SDL 1.2 failed (logs above)"; }

# DOSBox against it, without OpenGL, the C and C++ runtimes linked in. Debian's patches
# touch acinclude.m4, so configure is made afresh first, as Debian's build does. Its
# Windows MIDI code casts an event handle to a 32-bit DWORD, which a 64-bit build refuses.
(
    cd "$dosbox_dir"
    sed -i 's/(DWORD)m_event/(DWORD_PTR)m_event/' src/gui/midi_win32.h
    autoreconf -fi >"$work/dosbox-autoreconf.log" 2>&1
    ./configure --host=$triple --with-sdl-prefix="$work/sdl" --disable-opengl \
        LIBS="-static-libgcc -static-libstdc++" >"$work/dosbox-configure.log" 2>&1
    make -j"$jobs" >"$work/dosbox-make.log" 2>&1
) || { tail -n 30 "$work"/dosbox-*.log >&2; die "building DOSBox failed (logs above)"; }

exe=$dosbox_dir/src/dosbox.exe
[ -f "$exe" ] || die "the build made no $exe"
$triple-strip "$exe"
mkdir -p "$out.new"
cp "$exe" "$out.new/dosbox.exe"
cp "$dosbox_dir/COPYING" "$out.new/COPYING.dosbox"
cp "$sdl_dir/COPYING" "$out.new/COPYING.sdl" 2>/dev/null || true
printf 'dosbox %s\nlibsdl1.2 %s\nrecipe %s\n' "$dosbox_ver" "$sdl_ver" "$recipe" >"$out.new/VERSIONS"
rm -rf "$out"
mv "$out.new" "$out"
say "built in $((SECONDS - start)) s: $out/dosbox.exe"
echo "$out/dosbox.exe"
