#!/usr/bin/env bash
# The layering check against a copy of the tree: it passes on the tree as it
# is, and each planted fault (an include a floor up, one beside, a tool's
# header, SDL above the seam, an exception that no longer happens, a Mend
# comment missing from the index, a recipe naming a routine or a file that
# is not there) fails it with a line naming the file.
set -uo pipefail
# A check of files that reads no clock: a library preloaded for a run at a
# moved clock (libfaketime) stays out of its hundreds of short processes,
# whose shared state it loses now and then (each then fails at start).
if [ -n "${LD_PRELOAD:-}" ]; then exec env -u LD_PRELOAD bash "$0" "$@"; fi
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

Fresh() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree"
    cp -r "$repo/src" "$repo/docs" "$repo/scripts" "$repo/tests" "$repo/packaging" "$repo/README.md" "$work/tree/"
}
Check() {
    (cd "$work/tree" && bash scripts/check-architecture.sh) >"$work/out" 2>&1
}
Expect() {  # NAME SUBSTRING: the check fails and names SUBSTRING
    local name=$1 expected=$2
    if Check; then
        echo "FAIL $name: the check passed"; failures=$((failures + 1))
    elif ! grep -qF -- "$expected" "$work/out"; then
        echo "FAIL $name: no line with '$expected':"; sed 's/^/    /' "$work/out"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

Fresh
if Check; then echo "ok   the tree as it is"; else echo "FAIL the tree as it is:"; cat "$work/out"; failures=$((failures + 1)); fi

Fresh
echo '#include "screens/main_menu.h"' >>"$work/tree/src/gfx/text.cpp"
Expect "an include a floor up" 'src/gfx/text.cpp:'

Fresh
echo '#include "platform/sdl/sdl_window.h"' >>"$work/tree/src/platform/headless/headless_backend.cpp"
Expect "an include of the backend beside" 'beside the null backend'

Fresh
echo '#include "runner_args.h"' >>"$work/tree/src/game/dog.cpp"
Expect "a tool's header" 'src/game/dog.cpp:'

Fresh
echo '#include <SDL.h>' >>"$work/tree/src/screens/help_screen.cpp"
Expect "SDL above the seam" '<SDL.h> outside src/platform/sdl/'

Fresh
printf '%s\n' '| `src/game/dog.cpp` | `gfx/text.h` | planted |' >"$work/row"
sed -i "/^## Allowed for now/,/^## Three/{/^| File |/{n;r $work/row
}}" "$work/tree/docs/architecture.md"
Expect "an exception that no longer happens" 'no longer happens'

Fresh
echo '// Mend (planted): nothing' >>"$work/tree/src/gfx/tga.cpp"
Expect "a mend missing from the index" 'src/gfx/tga.cpp has a Mend comment'

Fresh
echo '// Mend (planted): a second one' >>"$work/tree/src/game/game_state.cpp"
Expect "a second mend of a file with one row" 'src/game/game_state.cpp has 2 Mend comments but 1 row'

Fresh
touch "$work/tree/src/stray.cpp"
Expect "a file in no room" 'src/stray.cpp: in no room'

Fresh
missing=SdlShowNotice''Gone  # spelt apart: this file is in the tree checked
sed -i "s/\`SdlShowNotice\` (/\`$missing\` (/" "$work/tree/docs/architecture.md"
Expect "a recipe naming a routine that is not there" "a recipe names $missing"

Fresh
sed -i 's|`src/platform/desktop/driver_link.cpp`|`src/platform/desktop/driver_links.cpp`|' "$work/tree/docs/architecture.md"
Expect "a recipe naming a file that is not there" 'a recipe names src/platform/desktop/driver_links.cpp'

[ "$failures" -eq 0 ] && echo "all cases passed" || echo "$failures case(s) failed"
[ "$failures" -eq 0 ]
