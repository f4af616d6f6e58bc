# SPDX-License-Identifier: MIT
# Every source, script and build file of the project names its licence in its first lines;
# data files (the example board's list, corpora, word lists, generated package data) do not.
. "$(dirname "$0")/lib.sh"
[ "${MSGSWEEP_HOST:-posix}" = posix ] || { echo "SKIP: the sources are checked once, by the host build"; exit 77; }
need git
cd "$SOURCE_DIR" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "SKIP: not a git checkout"; exit 77; }

git ls-files | while read -r f; do
    case $f in
    *.cpp | *.h | *.inc | *.S | *.asm | *.ld | *.sh | *.cmake | *.awk | *.in | *.1 | \
        */CMakeLists.txt | CMakeLists.txt | *.service | *.timer | *.conf | \
        platform/msdos/include/* | .ci/run | bench/run | fuzz/run | scripts/run-*) ;;
    *) continue ;;
    esac
    case $f in packaging/copyright.in) continue ;; esac
    CHECKS=$((CHECKS + 1))
    head -n 2 "$f" | grep -q 'SPDX-License-Identifier: MIT' || fail "$f names no licence"
done
finish
