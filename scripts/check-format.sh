#!/usr/bin/env bash
# Checks that every C++ file git knows keeps to the project's .clang-format,
# with clang-format 14 in one pass over the tree; names each file that does
# not. Usage: check-format.sh [TREE]   (exit 1: files to format; 77: no
# clang-format-14)
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2
formatter=$(command -v clang-format-14 || true)
if [ -z "$formatter" ]; then
    echo "check-format: skipped: clang-format-14 is not installed"
    exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-format: skipped: not a git checkout (the files checked are those git knows)"
    exit 77
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=$("$formatter" --style=file --dry-run "${files[@]}" 2>&1 |
    grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error)' | cut -d: -f1 | LC_ALL=C sort -u)
if [ -n "$unformatted" ]; then
    echo "check-format: these files do not follow .clang-format (run: clang-format-14 -i FILE):"
    sed 's/^/  /' <<<"$unformatted"
    exit 1
fi
echo "check-format: all ${#files[@]} C++ files follow .clang-format"
