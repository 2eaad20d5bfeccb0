#!/usr/bin/env bash
# Checks that the code keeps to what docs/architecture.md says of it. The
# includes: every #include under src/ keeps to the floors written there: the table under "## Floors" gives each room (a set of
# files) its floor, and a file may include files of a lower floor or of its
# own room, never a room beside it or above it. A quoted include must name a
# file under src/ (the program never depends on tools/, tests/ or a build
# folder), and SDL and emscripten headers belong to their backends alone.
# The rows under "## Allowed for now" are the known exceptions, each with its
# way out; an exception that no longer happens is reported too, so the list
# only ever shrinks. The mends: every "Mend (" comment of a file under src/
# has a row naming its file in the table under "## Deliberate changes from the original
# behaviour", and every file named there exists. The recipes: every file
# and every name of the code that a recipe under "## To add ..." names is
# there.
#
#   scripts/check-architecture.sh [REPO]     exit 0 when all is kept, else 1
set -uo pipefail
# No clock is read here: a library preloaded for a run at a moved clock
# (libfaketime) stays out of these many short processes, whose shared
# state it loses now and then (each then fails at start).
if [ -n "${LD_PRELOAD:-}" ]; then exec env -u LD_PRELOAD bash "$0" "$@"; fi
repo=${1:-$(cd "$(dirname "$0")/.." && pwd)}
doc=$repo/docs/architecture.md
cd "$repo" || exit 2
[ -f "$doc" ] || { echo "check-architecture: $doc is missing" >&2; exit 2; }

# A pattern of the table as a regular expression: a trailing / takes the
# whole folder, * is any part of one name.
PatternRegex() {
    local pattern=$1 regex
    regex=$(printf '%s' "$pattern" | sed -e 's/[.[\]^$+?(){}|]/\\&/g' -e 's/\*/[^\/]*/g')
    case $pattern in
    */) printf '^%s' "$regex" ;;
    *) printf '^%s$' "$regex" ;;
    esac
}

# The rooms: floor, name and patterns, from the rows "| FLOOR | name | `pat` `pat` |".
roomFloor=() roomName=() roomRegex=() roomLength=()
while IFS= read -r line; do
    floor=$(printf '%s' "$line" | awk -F'|' '{gsub(/ /, "", $2); print $2}')
    name=$(printf '%s' "$line" | awk -F'|' '{sub(/^ +/, "", $3); sub(/ +$/, "", $3); print $3}')
    patterns=$(printf '%s' "$line" | awk -F'|' '{print $4}' | grep -o '`[^`]*`' | tr -d '`')
    for pattern in $patterns; do
        roomFloor+=("$floor")
        roomName+=("$name")
        roomRegex+=("$(PatternRegex "$pattern")")
        roomLength+=("${#pattern}")
    done
done < <(awk '/^## /{on = ($0 == "## Floors")} on && /^\| *[0-9]+ *\|/' "$doc")
[ ${#roomFloor[@]} -gt 0 ] || { echo "check-architecture: no floors found under '## Floors' in $doc" >&2; exit 2; }

# The exceptions: "| `file` | `include` | why |".
declare -A allowed=() allowedSeen=()
while IFS= read -r line; do
    file=$(printf '%s' "$line" | awk -F'|' '{print $2}' | grep -o '`[^`]*`' | tr -d '`')
    include=$(printf '%s' "$line" | awk -F'|' '{print $3}' | grep -o '`[^`]*`' | tr -d '`')
    [ -n "$file" ] && [ -n "$include" ] && allowed["$file $include"]=1
done < <(awk '/^## /{on = ($0 == "## Allowed for now")} on && /^\| *`/' "$doc")

# The room of a file: the longest pattern that takes it. Sets room (index) or -1.
declare -A roomCache=()
RoomOf() {
    local path=$1 best=-1 bestLength=-1 i
    if [ -n "${roomCache[$path]:-}" ]; then
        room=${roomCache[$path]}
        return
    fi
    for i in "${!roomRegex[@]}"; do
        if [[ $path =~ ${roomRegex[$i]} ]] && [ "${roomLength[$i]}" -gt "$bestLength" ]; then
            best=$i
            bestLength=${roomLength[$i]}
        fi
    done
    room=$best
    roomCache[$path]=$best
}

faults=0
Fault() {
    echo "$1"
    faults=$((faults + 1))
}

while IFS= read -r source; do
    RoomOf "$source"
    if [ "$room" -lt 0 ]; then
        Fault "$source: in no room of the table under '## Floors' in docs/architecture.md"
        continue
    fi
    from=$room
    while IFS= read -r hit; do
        number=${hit%%:*}
        directive=${hit#*:}
        if [[ $directive =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
            header=${BASH_REMATCH[1]}
            case $header in
            SDL*) [[ $source == src/platform/sdl/* ]] ||
                Fault "$source:$number: <$header> outside src/platform/sdl/" ;;
            emscripten*) [[ $source == src/platform/web/* ]] ||
                Fault "$source:$number: <$header> outside src/platform/web/" ;;
            esac
            continue
        fi
        [[ $directive =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
        header=${BASH_REMATCH[1]}
        key="$source $header"
        # As the compiler looks: beside the file, then under src/.
        if [ -f "${source%/*}/$header" ]; then
            target=${source%/*}/$header
            [[ $target != *..* ]] || target=$(realpath --relative-to=. "$target")
        elif [ -f "src/$header" ]; then
            target=src/$header
        else
            target=
        fi
        if [ -n "${allowed[$key]:-}" ]; then
            allowedSeen["$key"]=1
            continue
        fi
        if [ -z "$target" ] || [[ $target != src/* ]]; then
            Fault "$source:$number: \"$header\" is not a file under src/"
            continue
        fi
        RoomOf "$target"
        [ "$room" -lt 0 ] && continue  # reported as a source of its own
        if [ "${roomFloor[$room]}" -gt "${roomFloor[$from]}" ]; then
            Fault "$source:$number: \"$header\" is on floor ${roomFloor[$room]} (${roomName[$room]}), above floor ${roomFloor[$from]} (${roomName[$from]})"
        elif [ "${roomFloor[$room]}" -eq "${roomFloor[$from]}" ] && [ "${roomName[$room]}" != "${roomName[$from]}" ]; then
            Fault "$source:$number: \"$header\" is in ${roomName[$room]}, beside ${roomName[$from]} on floor ${roomFloor[$from]}"
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$source")
done < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)

for key in "${!allowed[@]}"; do
    [ -n "${allowedSeen[$key]:-}" ] ||
        Fault "docs/architecture.md allows ${key/ / to include }, which no longer happens: take the row out"
done

# The index of mends.
changesTable=$(awk '/^## /{on = ($0 == "## Deliberate changes from the original behaviour")} on && /^\| /' "$doc")
[ -n "$changesTable" ] || Fault "docs/architecture.md has no table under '## Deliberate changes from the original behaviour'"
while IFS= read -r source; do
    mends=$(grep -cE 'Mend \(' "$source")
    rows=$(grep -cF "\`$source\`" <<<"$changesTable")
    if [ "$rows" -eq 0 ]; then
        Fault "$source has a Mend comment but no row under '## Deliberate changes from the original behaviour'"
    elif [ "$rows" -lt "$mends" ]; then
        Fault "$source has $mends Mend comments but $rows row(s) under '## Deliberate changes from the original behaviour': one row a mend"
    fi
done < <(grep -rlE 'Mend \(' src | LC_ALL=C sort)
while IFS= read -r named; do
    [ -e "$named" ] || Fault "docs/architecture.md names $named among the deliberate changes, which does not exist"
done < <(grep -o '`src/[^`]*`' <<<"$changesTable" | tr -d '`' | sort -u)

# The recipes under "## To add ...": every file they name exists (a
# {h,cpp} pair both), and every routine, table, type or constant they name
# in backquotes is a word of the code under src/ or tests/.
recipes=$(awk '/^## /{on = ($0 == "## To add ...")} on' "$doc")
[ -n "$recipes" ] || Fault "docs/architecture.md has no section '## To add ...'"
codeWords=$(grep -rhoE '\b[A-Za-z_][A-Za-z0-9_]*\b' src tests | LC_ALL=C sort -u)
while IFS= read -r named; do
    case $named in
    *NAME* | *'*'*) continue ;;  # a placeholder or a pattern
    src/* | tests/* | packaging/* | tools/* | docs/* | scripts/* | README.md)
        if [[ $named == *'{h,cpp}' ]]; then
            for ending in h cpp; do
                [ -e "${named%\{h,cpp\}}$ending" ] || Fault "docs/architecture.md: a recipe names ${named%\{h,cpp\}}$ending, which does not exist"
            done
        elif [[ $named == */* || $named == README.md ]]; then
            [ -e "${named%/}" ] || Fault "docs/architecture.md: a recipe names $named, which does not exist"
        fi
        ;;
    *)
        # A name of the code: capitalised (RoutineName) or a k-constant.
        [[ $named =~ ^(k[A-Z]|[A-Z][a-z])[A-Za-z0-9_]*$ ]] || continue
        grep -qxF "$named" <<<"$codeWords" || Fault "docs/architecture.md: a recipe names $named, which the code under src/ and tests/ does not have"
        ;;
    esac
done < <(grep -o '`[^`]*`' <<<"$recipes" | tr -d '`' | tr ' ' '\n' | sed -e 's/[(),]*$//' | LC_ALL=C sort -u)

if [ "$faults" -gt 0 ]; then
    echo "check-architecture: $faults fault(s) against docs/architecture.md"
    exit 1
fi
echo "check-architecture: every include under src/ keeps to the floors, every mend is in the index, every recipe names what is there"
