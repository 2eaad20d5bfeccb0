#!/usr/bin/env bash
# Builds the Release version, its benchmarks and the web page, and prints
# every figure of docs/performance.md as one table: each screen routine and
# the presentation beside a bare copy of the frame, the headless runner and
# the verifier over a 20,000-frame recorded game, the desktop game's start
# and its CPU in a window under Xvfb, and the web page in headless Chromium.
# Reports only; a figure never makes it fail.
#
#   ./bench.sh                    everything (about ten minutes)
#   ./bench.sh --update-doc       the same, and the figures written into
#                                 docs/performance.md (between its markers)
#   ./bench.sh --compare REV      builds REV (any git revision) in a temporary
#                                 folder, measures both trees in one run and
#                                 prints them side by side as ratios; the last
#                                 line says whether anything of this tree is
#                                 slower than 1.1 x REV's
#   ./bench.sh screens|runner|startup|desktop|web   one part only (also after --compare REV)
#   BENCH_SECONDS=10 ./bench.sh   shorter desktop and web phases (30 s and 10 s by default)
#   BENCH_JOBS=6 ./bench.sh       build with 6 jobs (default: every core)
#   BENCH_CORE=3 ./bench.sh       time the runner on core 3 (default: the last one)
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
. scripts/setup.sh

compare=""
updateDoc=""
if [ "${1:-}" = --update-doc ]; then
    updateDoc=docs/performance.md
    shift
fi
if [ "${1:-}" = --compare ]; then
    compare=${2:?usage: ./bench.sh --compare REV [part]}
    shift 2
fi
part=${1:-all}
[ -z "$updateDoc" ] || { [ "$part" = all ] && [ -z "$compare" ]; } ||
    { echo "--update-doc measures everything of this tree: no part, no --compare" >&2; exit 2; }
seconds=${BENCH_SECONDS:-30}
webSeconds=${BENCH_SECONDS:-10}
jobs=${BENCH_JOBS:-$(nproc)}
EnsurePackages "${PELKO_BUILD_PACKAGES[@]}" "${PELKO_BENCH_PACKAGES[@]}"
if [ "$part" = all ] || [ "$part" = web ]; then EnsurePackages "${PELKO_WEB_PACKAGES[@]}"; fi
work=$(mktemp -d /tmp/pelko-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

Wants() { [ "$part" = all ] || [ "$part" = "$1" ]; }
# The last core this process may run on: the runner is timed there.
LastCore() { taskset -cp $$ | sed 's/.*: *//; s/.*[-,]//'; }

# Builds the tree at $1 into $1/$2 (Release, benchmarks on); with the web
# part also the page into $1/$2-web (emscripten, data files from $1/$2).
BuildTree() {
    local tree=$1 build=$1/$2
    cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELKO_BUILD_BENCHMARKS=ON -DPELKO_BUILD_TESTS=OFF \
        >/dev/null
    cmake --build "$build" --parallel "$jobs" >/dev/null
    if Wants web; then
        (export NODE_PATH=/usr/share/nodejs &&
            emcmake cmake -S "$tree" -B "$build-web" -DCMAKE_BUILD_TYPE=Release -DPELKO_WEB_ASSETS_DIR="$build" \
                >/dev/null && cmake --build "$build-web" --parallel "$jobs" >/dev/null) ||
            echo "note: the web page of $tree did not build; no web figures for it"
    fi
}

# The recorded game the runner figures use, as a key script and as a
# recording whose hash lines (every 256th frame and the last, as the
# desktop's --record writes them) the runner verifies, in format 1 (FNV-1a)
# and 2 (XXH3). Made with this tree's runner.
MakeRunnerGames() {
    local runner=$1 format
    mkdir -p "$work/games"
    for format in 1 2; do
        { [ $format = 2 ] && echo "# format 2"; cat tests/golden/long_game.keys; } >"$work/games/plain$format.keys"
        rm -rf "$work/user"
        XDG_DATA_HOME=$work/user "$runner" --data "$work/data" --keys "$work/games/plain$format.keys" --frames 20000 \
            --trace "$work/games/trace.jsonl" >/dev/null
        { cat "$work/games/plain$format.keys"
            sed -n 's/^{"frame":\([0-9]*\),.*"frameHash":\([0-9]*\),.*/\1 \2/p' "$work/games/trace.jsonl" |
                awk '$1 % 256 == 0 || $1 == 19999 { print "# frame " $1 " hash " $2 }'; } >"$work/games/verify$format.keys"
    done
    rm -f "$work/games/trace.jsonl"
}

# The best of three runs of the runner (arguments: its own), on one core;
# "-" when a run fails (a tree that cannot read the recording, say).
RunnerBest() {
    local runner=$1 best=0 fps line
    shift
    for _ in 1 2 3; do
        rm -rf "$work/user"
        line=$(XDG_DATA_HOME=$work/user taskset -c "$core" "$runner" --data "$work/data" "$@" 2>/dev/null) ||
            { echo "-"; return; }
        fps=$(sed -n 's/.*frames_per_s=\([0-9]*\).*/\1/p' <<<"$line")
        [ -n "$fps" ] && [ "$fps" -gt "$best" ] && best=$fps
    done
    [ "$best" -gt 0 ] && echo "$best" || echo "-"
}

# Exec to the first menu frame of the game at $1, median over 7 starts in
# a fresh Xvfb each, with the environment in $2 (e.g. SDL_AUDIODRIVER=dummy).
FirstFrameMedian() {
    local game=$1 environment=$2 bench=$3 times=() ms
    for _ in 1 2 3 4 5 6 7; do
        ms=$(env $environment bash benchmarks/frame_pace.sh "$game" "$bench" 1 2>/dev/null |
            sed -n 's/^first_menu_frame_ms=//p') || true
        [ -n "$ms" ] && times+=("$ms")
    done
    [ ${#times[@]} -gt 0 ] || { echo "-"; return; }
    printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Measures the tree at $1 (built in $1/build) and writes figure=value lines
# to $2; what the benchmarks print goes to the terminal. The scripts that
# drive the benchmarks are this tree's, the programs the measured tree's.
Measure() {
    local tree=$1 out=$2 build=$1/build
    : >"$out"
    Put() { echo "$1=$2" >>"$out"; }
    if Wants screens && [ -x "$build/pelko_screen_bench" ]; then
        echo "== Screen routines and presentation (Google Benchmark, 5 repetitions)"
        "$build/pelko_screen_bench" "$build" --benchmark_min_time=0.2 --benchmark_color=false | tee "$work/screens"
        # The ratio table at the end: routine, min ns, median ns, min x, median x.
        awk '/^routine/ {table = 1; next} table && NF == 5 {print}' "$work/screens" |
            while read -r name low middle xlow xmid; do
                Put "screen.$name.min_x" "$xlow"
                Put "screen.$name.median_x" "$xmid"
            done
    fi
    if Wants runner; then
        echo "== Headless runner and verifier, 20,000-frame recorded game (best of 3, one core)"
        rm -rf "$work/data"
        mkdir -p "$work/data"
        cp -r "$build/Graph" "$build/Sound" "$work/data/"
        [ -d "$work/games" ] || MakeRunnerGames "$here/build/pelkodog-headless"
        local runner=$build/pelkodog-headless
        Put runner.fps_no_trace "$(RunnerBest "$runner" --keys "$work/games/plain1.keys" --frames 20000)"
        Put runner.fps_trace "$(RunnerBest "$runner" --keys "$work/games/plain1.keys" --frames 20000 \
            --trace "$work/trace.jsonl")"
        Put runner.fps_verify_fnv "$(RunnerBest "$runner" --keys "$work/games/verify1.keys")"
        Put runner.fps_verify_xxh3 "$(RunnerBest "$runner" --keys "$work/games/verify2.keys")"
        rm -f "$work/trace.jsonl"
        grep '^runner' "$out"
    fi
    if Wants startup && [ -x "$build/pelkodog" ]; then
        echo "== Desktop game: exec to the first menu frame, median of 7 starts"
        Put startup.first_menu_frame_ms "$(FirstFrameMedian "$build/pelkodog" "" "$build/pelko_frame_bench")"
        # What the sound costs: the same with SDL's dummy sound driver.
        Put startup.first_menu_frame_no_sound_ms \
            "$(FirstFrameMedian "$build/pelkodog" SDL_AUDIODRIVER=dummy "$build/pelko_frame_bench")"
        grep '^startup' "$out"
    fi
    if Wants desktop && [ -x "$build/pelkodog" ]; then
        local size driver
        for size in default 1024x768; do
            echo "== Desktop game under Xvfb, window $size, ${seconds} s menu + ${seconds} s play"
            bash benchmarks/frame_pace.sh "$build/pelkodog" "$build/pelko_frame_bench" "$seconds" "$size" |
                tee "$work/desktop" || true
            for key in first_menu_frame_ms play_rss_kb play_threads menu_cpu_percent play_cpu_percent \
                menu_period_median_ms menu_period_p99_ms menu_period_31_32_percent play_period_median_ms \
                play_period_p99_ms play_period_31_32_percent; do
                Put "desktop.$size.$key" "$(sed -n "s/^$key=//p" "$work/desktop")"
            done
        done
        for driver in software opengl opengles2; do
            echo "== Desktop game, SDL_RENDER_DRIVER=$driver, default window"
            SDL_RENDER_DRIVER=$driver bash benchmarks/frame_pace.sh "$build/pelkodog" "$build/pelko_frame_bench" \
                "$seconds" | tee "$work/desktop" || true
            for key in menu_cpu_percent play_cpu_percent play_rss_kb; do
                Put "driver.$driver.$key" "$(sed -n "s/^$key=//p" "$work/desktop")"
            done
        done
    fi
    if Wants web && [ -f "$build-web/site/index.html" ]; then
        echo "== Web page in headless Chromium (${webSeconds} s menu, play and floor)"
        if [ ! -d node_modules/puppeteer-core ] || ! cmp -s package-lock.json node_modules/.pelkodog-lock; then
            npm ci --no-audit --no-fund --ignore-scripts >/dev/null
            cp package-lock.json node_modules/.pelkodog-lock
        fi
        node benchmarks/web_bench.js "$build-web/site" "$webSeconds" 5 | tee "$work/web" || true
        sed -n 's/^web_\([a-z0-9_]*\)=/web.\1=/p' "$work/web" >>"$out"
    fi
}

# Each figure's row: its name in the table, and whether less (L) or more
# (H) is better, for the comparison; "-" for a figure that is only told.
Label() {
    local key=$1
    case $key in
    screen.*.min_x) echo "L|${key#screen.} (x bare copy)" | sed 's/\.min_x//' ;;
    screen.*.median_x) echo "L|${key#screen.} (x bare copy, median)" | sed 's/\.median_x//' ;;
    runner.fps_no_trace) echo "H|Headless runner frames/s, no trace" ;;
    runner.fps_trace) echo "H|Headless runner frames/s, --trace" ;;
    runner.fps_verify_fnv) echo "H|Verifier frames/s, format 1 (FNV-1a) hash lines" ;;
    runner.fps_verify_xxh3) echo "H|Verifier frames/s, format 2 (XXH3) hash lines" ;;
    startup.first_menu_frame_ms) echo "L|Desktop: exec to first menu frame (ms, median of 7)" ;;
    startup.first_menu_frame_no_sound_ms) echo "L|Desktop: the same, SDL_AUDIODRIVER=dummy (ms)" ;;
    desktop.*)
        local size name
        size=$(cut -d. -f2 <<<"$key")
        name=$(cut -d. -f3 <<<"$key")
        [ "$size" = default ] && size="default window" || size="window $size"
        case $name in
        first_menu_frame_ms) echo "-|Desktop, $size: first menu frame, one start (ms)" ;;
        play_rss_kb) echo "L|Desktop, $size: resident memory (kB)" ;;
        play_threads) echo "L|Desktop, $size: threads" ;;
        menu_cpu_percent) echo "L|Desktop, $size: CPU % of a core, menu" ;;
        play_cpu_percent) echo "L|Desktop, $size: CPU % of a core, play" ;;
        *_period_median_ms) echo "-|Desktop, $size: ${name%%_*} periods, median (ms)" ;;
        *_period_p99_ms) echo "-|Desktop, $size: ${name%%_*} periods, 99th percentile (ms)" ;;
        *_31_32_percent) echo "-|Desktop, $size: ${name%%_*} periods, % at 31-32 ms" ;;
        *) echo "-|$key" ;;
        esac
        ;;
    driver.*.menu_cpu_percent) echo "L|SDL_RENDER_DRIVER=$(cut -d. -f2 <<<"$key"): CPU %, menu" ;;
    driver.*.play_cpu_percent) echo "L|SDL_RENDER_DRIVER=$(cut -d. -f2 <<<"$key"): CPU %, play" ;;
    driver.*.play_rss_kb) echo "L|SDL_RENDER_DRIVER=$(cut -d. -f2 <<<"$key"): resident memory (kB)" ;;
    web.bytes) echo "L|Web: bytes of the site" ;;
    web.gzip_bytes) echo "L|Web: bytes of the site, gzipped" ;;
    web.first_menu_frame_ms) echo "L|Web: navigation to first menu frame (ms, median of 5)" ;;
    web.floor_busy_ms_per_s) echo "-|Web: bare canvas page, main-thread ms/s" ;;
    web.menu_busy_ms_per_s) echo "-|Web: menu, main-thread ms/s" ;;
    web.play_busy_ms_per_s) echo "-|Web: play, main-thread ms/s" ;;
    web.menu_x_floor) echo "L|Web: menu (x bare canvas page)" ;;
    web.play_x_floor) echo "L|Web: play (x bare canvas page)" ;;
    web.play_frames_per_s) echo "-|Web: frames/s in play" ;;
    web.canvas_css_px) echo "-|Web: canvas CSS width (px)" ;;
    *) echo "-|$key" ;;
    esac
}

Value() { sed -n "s/^$(sed 's/[.[\*^$]/\\&/g' <<<"$1")=//p" "$2" | head -n 1; }

if [ -z "$compare" ]; then
    echo "== Building this tree (build/, build-web/)"
    BuildTree "$here" build
    core=${BENCH_CORE:-$(LastCore)}
    Measure "$here" "$work/this"
    {
        echo "Measured by \`./bench.sh\` on $(date -u +%Y-%m-%d) at $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- || echo " (with changes)"):"
        echo "$(nproc) cores, $(uname -m), load average $(cut -d' ' -f1-3 /proc/loadavg) when done."
        echo
        printf '| %-58s | %s |\n|%s|%s|\n' "Figure" "Value" "$(printf -- '-%.0s' {1..60})" "-------"
        while IFS='=' read -r key value; do
            printf '| %-58s | %s |\n' "$(Label "$key" | cut -d'|' -f2)" "${value:--}"
        done <"$work/this"
    } >"$work/summary"
    echo
    echo "== Summary"
    cat "$work/summary"
    if [ -n "$updateDoc" ]; then
        # The figures between the two markers of the page are replaced.
        awk -v summary="$work/summary" '
            /^<!-- figures: begin/ { print; while ((getline line < summary) > 0) print line; skip = 1; next }
            /^<!-- figures: end/ { skip = 0 }
            !skip' "$updateDoc" >"$work/page" && cp "$work/page" "$updateDoc"
        echo "== $updateDoc: the figures replaced"
    fi
    exit 0
fi

echo "== Building $compare in $work/other and this tree"
git rev-parse --verify --quiet "$compare^{commit}" >/dev/null || { echo "no revision $compare" >&2; exit 2; }
mkdir -p "$work/other"
git archive "$compare" | tar -x -C "$work/other"
BuildTree "$work/other" build
BuildTree "$here" build
core=${BENCH_CORE:-$(LastCore)}
# Turn about, so that a change in the machine's load falls on both.
Measure "$work/other" "$work/that"
Measure "$here" "$work/this"
echo
echo "== This tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD -- && echo "" || echo ", with changes")) against $compare ($(git rev-parse --short "$compare")), $(date -u +%Y-%m-%d), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "slower: how many times this tree's cost is REV's (time, bytes, CPU; frames/s inverted); above 1 is slower"
printf '| %-58s | %12s | %12s | %7s |\n' "Figure" "$compare" "this tree" "slower"
slowerThan=()
while IFS='=' read -r key value; do
    IFS='|' read -r better label <<<"$(Label "$key")"
    other=$(Value "$key" "$work/that")
    ratio=-
    if [ "$better" != - ] && [[ $value =~ ^[0-9.]+$ ]] && [[ $other =~ ^[0-9.]+$ ]]; then
        ratio=$(awk -v a="$value" -v b="$other" -v better="$better" \
            'BEGIN { if (a + 0 == 0 || b + 0 == 0) { print "-"; exit } printf "%.2f", better == "L" ? a / b : b / a }')
        if [ "$ratio" != - ] && awk -v r="$ratio" 'BEGIN { exit !(r > 1.1) }'; then slowerThan+=("$label ($ratio x)"); fi
    fi
    printf '| %-58s | %12s | %12s | %7s |\n' "$label" "${other:--}" "${value:--}" "$ratio"
done <"$work/this"
if [ ${#slowerThan[@]} -eq 0 ]; then
    echo "nothing is slower than 1.1 x $compare"
else
    echo "SLOWER than 1.1 x $compare: $(printf '%s; ' "${slowerThan[@]}")"
fi
