#!/usr/bin/env bash
# The formatting check against planted faults: a tree of two files under
# git with the project's .clang-format passes, and one badly formatted file
# fails the check, which names it (and only it).
# Usage: format_test.sh   (exit 77: no clang-format-14)
set -u
# A check of files that reads no clock: a library preloaded for a run at a
# moved clock (libfaketime) stays out of its short processes, whose shared
# state it loses now and then (each then fails at start).
if [ -n "${LD_PRELOAD:-}" ]; then exec env -u LD_PRELOAD bash "$0" "$@"; fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
command -v clang-format-14 >/dev/null || { echo "skipped: no clang-format-14"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

mkdir -p "$work/tree/scripts" "$work/tree/src"
cp "$root/.clang-format" "$work/tree/"
cp "$root/scripts/check-format.sh" "$work/tree/scripts/"
printf '%s\n' '// Good.' 'int Good()' '{' '    return 1;' '}' >"$work/tree/src/good.cpp"
printf '%s\n' '// Also good.' '#pragma once' '' 'int Good();' >"$work/tree/src/good.h"
git -C "$work/tree" init -q && git -C "$work/tree" add -A

if output=$(bash "$work/tree/scripts/check-format.sh" "$work/tree"); then
    echo "ok   a formatted tree passes"
else
    echo "FAIL a formatted tree: $output"
    failures=$((failures + 1))
fi

printf '%s\n' '// Bad.' 'int Bad() { int  x=1;' '  return x; }' >"$work/tree/src/bad.cpp"
git -C "$work/tree" add -A
output=$(bash "$work/tree/scripts/check-format.sh" "$work/tree")
status=$?
if [ "$status" -eq 1 ] && grep -q '^  src/bad.cpp$' <<<"$output" && ! grep -q 'good' <<<"$output"; then
    echo "ok   a badly formatted file fails the check, named"
else
    echo "FAIL a badly formatted file: status $status: $output"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all cases passed" || echo "$failures case(s) failed"
[ "$failures" -eq 0 ]
