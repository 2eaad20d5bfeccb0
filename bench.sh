#!/usr/bin/env bash
# Builds the Release version, its benchmarks and the web page, and prints
# every figure of docs/performance.md as one table: each screen routine and
# the presentation beside a bare copy of the frame, the headless runner and
# the verifier over a 20,000-frame recorded game, the reading of a 3.9 MB
# key script, `pelkodog --verify` of a kept run, the desktop game's start
# and its CPU and system calls in a window under Xvfb beside a window that
# only pumps its events, and the web page in headless Chromium beside a bare
# page. Every figure comes from several rounds, the parts taken in turn in
# each round, and is given as the min and the median over them; then the
# figures that have a floor are printed beside it, as ratios.
# Reports only; a figure never makes it fail.
#
#   ./bench.sh                    everything (about fifteen minutes)
#   ./bench.sh --help             this text
#   ./bench.sh --update-doc       the same, and the figures written into
#                                 docs/performance.md (between its markers)
#   ./bench.sh --compare REV      builds REV (any git revision) in a temporary
#                                 folder, measures both trees in turn in each
#                                 round and prints their medians side by side
#                                 as ratios; the last line says whether
#                                 anything of this tree is slower than 1.1 x
#                                 REV's
#   ./bench.sh PART               one part only (also after --compare REV):
#                                 screens runner reading verify startup desktop web
#   BENCH_ROUNDS=5 ./bench.sh     five rounds (3 by default)
#   BENCH_SECONDS=10 ./bench.sh   shorter desktop and web phases (in all
#                                 rounds together, 30 s for the desktop's and
#                                 10 s a round for the page's by default)
#   BENCH_JOBS=6 ./bench.sh       build with 6 jobs (default: every core)
#   BENCH_CORE=3 ./bench.sh       time the runner on core 3 (default: the last one)
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)

Usage() { sed -n '2,/^set -euo pipefail/p' "$0" | sed '$d; s/^# \{0,1\}//'; }
kParts="screens runner reading verify startup desktop web"
compare=""
updateDoc=""
part=all
while [ $# -gt 0 ]; do
    case $1 in
    -h | --help) Usage; exit 0 ;;
    --update-doc) updateDoc=docs/performance.md; shift ;;
    --compare)
        [ $# -ge 2 ] || { echo "usage: ./bench.sh --compare REV [PART]" >&2; exit 2; }
        compare=$2
        shift 2
        ;;
    *)
        [[ " $kParts " == *" $1 "* ]] && [ $# -eq 1 ] ||
            { echo "./bench.sh: unknown part or option: $1" >&2; Usage >&2; exit 2; }
        part=$1
        shift
        ;;
    esac
done
[ -z "$updateDoc" ] || { [ "$part" = all ] && [ -z "$compare" ]; } ||
    { echo "--update-doc measures everything of this tree: no part, no --compare" >&2; exit 2; }
rounds=${BENCH_ROUNDS:-3}
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "BENCH_ROUNDS must be a whole number from 1" >&2; exit 2; }
# The desktop's phases share BENCH_SECONDS over the rounds; the page's take it each round.
seconds=$(((${BENCH_SECONDS:-30} + rounds - 1) / rounds))
[ "$seconds" -ge 3 ] || seconds=3
webSeconds=${BENCH_SECONDS:-10}
jobs=${BENCH_JOBS:-$(nproc)}
. scripts/setup.sh
EnsurePackages "${PELKO_BUILD_PACKAGES[@]}" "${PELKO_BENCH_PACKAGES[@]}"
if [ "$part" = all ] || [ "$part" = web ]; then EnsurePackages "${PELKO_WEB_PACKAGES[@]}"; fi
work=$(mktemp -d /tmp/pelko-bench-XXXXXX)
trap '[ -n "${BENCH_KEEP:-}" ] || rm -rf "$work"' EXIT

Wants() { [ "$part" = all ] || [ "$part" = "$1" ]; }
# The cores this process may run on, one a line, and the last of them: the
# runner is timed there.
AllowedCores() {
    taskset -cp $$ | sed 's/.*: *//' | tr ',' '\n' |
        awk -F- '{ if (NF == 2) for (c = $1; c <= $2; ++c) print c; else print $1 }'
}
LastCore() { AllowedCores | tail -n 1; }
# The last N allowed cores, as taskset takes them ("" when there are fewer).
LastCores() { local n=$1; [ "$(AllowedCores | wc -l)" -ge "$n" ] && AllowedCores | tail -n "$n" | paste -sd, -; }
NowNs() { date +%s%N; }
# Every run of the runner starts from the built-in table: the game keeps
# its table in the data folder's Graph/, where a run before would have left
# its own (and a test's run leaves one in the build's).
FreshTable() { rm -rf "$work/user" "$work/data/Graph/highscore.dat"; }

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
# and 2 (XXH3). Made with this tree's runner. Beside them: a kept run (the
# long game played to the table, as the runs test plays it) with its keys
# alone, and a key script of 3.9 MB and one of a single line.
MakeRunnerGames() {
    local runner=$1 format
    mkdir -p "$work/games"
    for format in 1 2; do
        { [ $format = 2 ] && echo "# format 2"; cat tests/golden/long_game.keys; } >"$work/games/plain$format.keys"
        FreshTable
        XDG_DATA_HOME=$work/user "$runner" --data "$work/data" --keys "$work/games/plain$format.keys" --frames 20000 \
            --trace "$work/games/trace.jsonl" >/dev/null
        { cat "$work/games/plain$format.keys"
            sed -n 's/^{"frame":\([0-9]*\),.*"frameHash":\([0-9]*\),.*/\1 \2/p' "$work/games/trace.jsonl" |
                awk '$1 % 256 == 0 || $1 == 19999 { print "# frame " $1 " hash " $2 }'; } >"$work/games/verify$format.keys"
    done
    rm -f "$work/games/trace.jsonl"
    awk '/^#/ || NF == 0 { next } { f = $1 + 0; if (f > 8000 && $NF == "a") next; if (f >= 8800) exit; print }
        END { print "8800 down start\n8804 up start\n8810 down a\n8814 up a" }' tests/golden/long_game.keys \
        >"$work/games/table.keys"
    FreshTable
    rm -rf "$work/games/runs"
    mkdir -p "$work/games/runs"
    XDG_DATA_HOME=$work/user "$runner" --data "$work/data" --keys "$work/games/table.keys" --frames 9000 \
        --keep-runs "$work/games/runs" >/dev/null 2>&1 || true
    if [ -f "$work/games/runs/run-1.run" ]; then
        cp "$work/games/runs/run-1.run" "$work/games/kept.run"
        grep -v '^#' "$work/games/kept.run" >"$work/games/kept.keys"
        sed -n 's/^# frames-run //p' "$work/games/kept.run" >"$work/games/kept.frames"
    fi
    # The long game's event lines again and again, 3.9 MB of them, frames
    # going on from one copy to the next.
    grep -v '^#' tests/golden/long_game.keys | awk -v limit=3900000 '
        { line[n++] = $0 } END {
            for (copy = 0; size < limit; ++copy)
                for (i = 0; i < n && size < limit; ++i) {
                    split(line[i], word, " ")
                    text = (word[1] + copy * 20000) " " word[2] " " word[3]
                    print text
                    size += length(text) + 1
                }
        }' >"$work/games/big.keys"
    echo "0 down start" >"$work/games/one.keys"
}

# One run of the runner (arguments: its own), on one core: its frames a
# second, "-" when it fails (a tree that cannot read the recording, say).
RunnerFps() {
    local runner=$1 line fps
    shift
    FreshTable
    line=$(XDG_DATA_HOME=$work/user taskset -c "$core" "$runner" --data "$work/data" "$@" 2>/dev/null) ||
        { echo "-"; return; }
    fps=$(sed -n 's/.*frames_per_s=\([0-9]*\).*/\1/p' <<<"$line")
    echo "${fps:--}"
}

# Wall milliseconds and peak resident kB of one command on the runner's
# core, as "MS KB"; "- -" when it fails.
TimedRun() {
    local start end kb
    FreshTable
    start=$(NowNs)
    XDG_DATA_HOME=$work/user taskset -c "$core" /usr/bin/time -f '%M' -o "$work/time.out" "$@" \
        >/dev/null 2>"$work/timed.err" || { echo "- -"; return; }
    end=$(NowNs)
    kb=$(tail -n 1 "$work/time.out")
    awk -v ns=$((end - start)) -v kb="$kb" 'BEGIN { printf "%.2f %s\n", ns / 1e6, kb }'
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

# One round of the tree at $1 (built in $1/build): figure=value lines
# appended to $2; what the benchmarks print goes to the terminal. The
# scripts that drive the benchmarks are this tree's, the programs the
# measured tree's.
Measure() {
    local tree=$1 out=$2 round=$3 build=$1/build
    Put() { echo "$1=$2" >>"$out"; }
    # The screen benchmark repeats itself (its min and median over five
    # repetitions): it runs in the first round only.
    if Wants screens && [ "$round" = 1 ] && [ -x "$build/pelko_screen_bench" ]; then
        echo "== Screen routines and presentation (Google Benchmark, 5 repetitions)"
        "$build/pelko_screen_bench" "$build" --benchmark_min_time=0.2 --benchmark_color=false | tee "$work/screens"
        # The ratio table at the end: routine, min ns, median ns, min x, median x.
        awk '/^routine/ {table = 1; next} table && NF == 5 {print}' "$work/screens" |
            while read -r name low middle xlow xmid; do
                Put "screen.$name.min_x" "$xlow"
                Put "screen.$name.median_x" "$xmid"
                if [ "$name" = BareCopy ]; then Put screen.BareCopy.min_ns "$low"; fi
            done
    fi
    if Wants runner || Wants reading || Wants verify; then
        rm -rf "$work/data"
        mkdir -p "$work/data"
        cp -r "$build/Graph" "$build/Sound" "$work/data/"
        [ -d "$work/games" ] || MakeRunnerGames "$here/build/pelkodog-headless"
    fi
    local runner=$build/pelkodog-headless
    if Wants runner; then
        echo "== Headless runner and verifier, 20,000-frame recorded game (one core), round $round"
        Put runner.fps_no_trace "$(RunnerFps "$runner" --keys "$work/games/plain1.keys" --frames 20000)"
        Put runner.fps_trace "$(RunnerFps "$runner" --keys "$work/games/plain1.keys" --frames 20000 \
            --trace "$work/trace.jsonl")"
        Put runner.fps_trace_xxh3 "$(RunnerFps "$runner" --keys "$work/games/plain2.keys" --frames 20000 \
            --trace "$work/trace.jsonl")"
        Put runner.fps_verify_fnv "$(RunnerFps "$runner" --keys "$work/games/verify1.keys")"
        Put runner.fps_verify_xxh3 "$(RunnerFps "$runner" --keys "$work/games/verify2.keys")"
        rm -f "$work/trace.jsonl"
    fi
    if Wants reading; then
        echo "== Reading a key script: the runner started on $(wc -c <"$work/games/big.keys") bytes and on one line, one frame, round $round"
        local big one bytes
        bytes=$(wc -c <"$work/games/big.keys")
        one=$(TimedRun "$runner" --data "$work/data" --keys "$work/games/one.keys" --frames 1)
        big=$(TimedRun "$runner" --data "$work/data" --keys "$work/games/big.keys" --frames 1)
        read -r oneMs oneKb <<<"$one"
        read -r bigMs bigKb <<<"$big"
        Put reading.big_ms "$bigMs"
        Put reading.one_ms "$oneMs"
        Put reading.big_rss_kb "$bigKb"
        Put reading.one_rss_kb "$oneKb"
        if [[ $bigMs$oneMs =~ ^[0-9.]+$ ]]; then
            Put reading.ns_per_byte "$(awk -v a="$bigMs" -v b="$oneMs" -v n="$bytes" 'BEGIN { printf "%.2f", (a - b) * 1e6 / n }')"
            Put reading.memory_x_file "$(awk -v a="$bigKb" -v b="$oneKb" -v n="$bytes" 'BEGIN { printf "%.2f", (a - b) * 1024 / n }')"
        fi
    fi
    if Wants verify && [ -f "$work/games/kept.run" ]; then
        echo "== pelkodog --verify of a kept run of $(cat "$work/games/kept.frames") frames, beside the runner, round $round"
        local frames
        frames=$(cat "$work/games/kept.frames")
        if [ -x "$build/pelkodog" ]; then
            read -r ms _ <<<"$(TimedRun env -u DISPLAY -u WAYLAND_DISPLAY "$build/pelkodog" --verify "$work/games/kept.run")"
            Put verify.desktop_ms "$ms"
        fi
        read -r ms _ <<<"$(TimedRun "$runner" --data "$work/data" --verify "$work/games/kept.run")"
        Put verify.runner_ms "$ms"
        read -r ms _ <<<"$(TimedRun "$runner" --data "$work/data" --keys "$work/games/kept.keys" --frames "$frames")"
        Put verify.bare_ms "$ms"
    fi
    if Wants startup && [ -x "$build/pelkodog" ]; then
        echo "== Desktop game: exec to the first menu frame, median of 7 starts, round $round"
        Put startup.first_menu_frame_ms "$(FirstFrameMedian "$build/pelkodog" "" "$build/pelko_frame_bench")"
        # What the sound costs: the same with SDL's dummy sound driver.
        Put startup.first_menu_frame_no_sound_ms \
            "$(FirstFrameMedian "$build/pelkodog" SDL_AUDIODRIVER=dummy "$build/pelko_frame_bench")"
    fi
    if Wants desktop && [ -x "$build/pelkodog" ]; then
        local size driver floor
        for size in default 1024x768; do
            echo "== Desktop game under Xvfb, window $size, ${seconds} s menu + ${seconds} s play, round $round"
            bash benchmarks/frame_pace.sh "$build/pelkodog" "$build/pelko_frame_bench" "$seconds" "$size" |
                tee "$work/desktop" || true
            for key in first_menu_frame_ms play_rss_kb play_threads menu_cpu_percent play_cpu_percent \
                menu_period_median_ms menu_period_p99_ms menu_period_31_32_percent play_period_median_ms \
                play_period_p99_ms play_period_31_32_percent; do
                Put "desktop.$size.$key" "$(sed -n "s/^$key=//p" "$work/desktop")"
            done
        done
        # The floors: a window that only pumps its events, and one that
        # draws a whole picture into itself each frame as well.
        if [ -x "$build/pelko_idle_window" ]; then
            for floor in pump draw; do
                echo "== Floor: a window that $([ $floor = pump ] && echo "only pumps its events" || echo "draws a whole picture each frame"), round $round"
                PELKO_FLOOR=$floor bash benchmarks/frame_pace.sh "$build/pelko_idle_window" "$build/pelko_frame_bench" \
                    "$seconds" | tee "$work/desktop" || true
                for key in first_menu_frame_ms menu_cpu_percent play_cpu_percent; do
                    Put "floor.$floor.$key" "$(sed -n "s/^$key=//p" "$work/desktop")"
                done
            done
        fi
        for driver in software opengl opengles2; do
            echo "== Desktop game, SDL_RENDER_DRIVER=$driver, default window, round $round"
            SDL_RENDER_DRIVER=$driver bash benchmarks/frame_pace.sh "$build/pelkodog" "$build/pelko_frame_bench" \
                "$seconds" | tee "$work/desktop" || true
            for key in menu_cpu_percent play_cpu_percent play_rss_kb; do
                Put "driver.$driver.$key" "$(sed -n "s/^$key=//p" "$work/desktop")"
            done
        done
        if command -v strace >/dev/null 2>&1; then
            echo "== System calls a frame (strace -c -f), the game and the window that only pumps, round $round"
            bash benchmarks/syscalls.sh "$build/pelkodog" 5 | tee "$work/calls" || true
            for key in menu play; do
                Put "syscalls.game.$key" "$(sed -n "s/^${key}_syscalls_per_frame=//p" "$work/calls")"
            done
            # With a sound device (SDL's disk driver), in the silent menu once
            # the device has had time to close.
            SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound.raw SYSCALLS_SETTLE=200 \
                bash benchmarks/syscalls.sh "$build/pelkodog" 5 2>/dev/null | tee "$work/calls" || true
            rm -f "$work/sound.raw"
            Put syscalls.game_sound.menu "$(sed -n "s/^menu_syscalls_per_frame=//p" "$work/calls")"
            if [ -x "$build/pelko_idle_window" ]; then
                bash benchmarks/syscalls.sh "$build/pelko_idle_window" 5 | tee "$work/calls" || true
                for key in menu play; do
                    Put "syscalls.floor.$key" "$(sed -n "s/^${key}_syscalls_per_frame=//p" "$work/calls")"
                done
            fi
        fi
    fi
    if Wants web && [ -f "$build-web/site/index.html" ]; then
        if [ ! -d node_modules/puppeteer-core ] || ! cmp -s package-lock.json node_modules/.pelkodog-lock; then
            npm ci --no-audit --no-fund --ignore-scripts >/dev/null
            cp package-lock.json node_modules/.pelkodog-lock
        fi
        local cores count
        for count in 3 2 1; do
            cores=$(LastCores "$count") || continue
            echo "== Web page: navigation to the first menu frame beside a bare page's first picture, $count core(s) ($cores), round $round"
            taskset -c "$cores" node benchmarks/web_bench.js "$build-web/site" "$webSeconds" 3 start | tee "$work/web" || true
            sed -n "s/^web_\\([a-z0-9_]*\\)=/web.c$count.\\1=/p" "$work/web" >>"$out"
        done
        cores=$(LastCores 1)
        echo "== Web page in headless Chromium (${webSeconds} s menu, play and floor, one core: $cores), round $round"
        taskset -c "$cores" node benchmarks/web_bench.js "$build-web/site" "$webSeconds" 0 busy | tee "$work/web" || true
        sed -n 's/^web_\([a-z0-9_]*\)=/web.\1=/p' "$work/web" >>"$out"
    fi
}

# The rounds' files ($2...) combined into $1 (figure=median) and $1.min
# (figure=min), in the order the figures first came; a figure that is not
# a number in every round is given as the first round has it.
Combine() {
    local out=$1
    shift
    awk -F= -v out="$out" '
        !($1 in count) { order[++n] = $1 }
        { value[$1, ++count[$1]] = $2; if ($2 !~ /^[0-9.]+$/) text[$1] = 1 }
        END {
            for (i = 1; i <= n; ++i) {
                key = order[i]
                if (text[key]) { print key "=" value[key, 1] > out; print key "=" value[key, 1] > (out ".min"); continue }
                m = count[key]
                for (a = 1; a <= m; ++a) sorted[a] = value[key, a] + 0
                for (a = 2; a <= m; ++a) for (b = a; b > 1 && sorted[b - 1] > sorted[b]; --b) {
                    t = sorted[b]; sorted[b] = sorted[b - 1]; sorted[b - 1] = t
                }
                median = m % 2 ? sorted[(m + 1) / 2] : (sorted[m / 2] + sorted[m / 2 + 1]) / 2
                print key "=" median > out
                print key "=" sorted[1] > (out ".min")
            }
        }' "$@"
}

# Each figure's row: its name in the table, and whether less (L) or more
# (H) is better, for the comparison; "-" for a figure that is only told.
Label() {
    local key=$1
    case $key in
    screen.*.min_x) echo "L|${key#screen.} (x bare copy)" | sed 's/\.min_x//' ;;
    screen.*.median_x) echo "L|${key#screen.} (x bare copy, median)" | sed 's/\.median_x//' ;;
    screen.BareCopy.min_ns) echo "-|BareCopy: a frame's copy (ns, min of 5)" ;;
    runner.fps_no_trace) echo "H|Headless runner frames/s, no trace" ;;
    runner.fps_trace) echo "H|Headless runner frames/s, --trace" ;;
    runner.fps_trace_xxh3) echo "H|Headless runner frames/s, --trace of a format 2 script" ;;
    runner.fps_verify_fnv) echo "H|Verifier frames/s, format 1 (FNV-1a) hash lines" ;;
    runner.fps_verify_xxh3) echo "H|Verifier frames/s, format 2 (XXH3) hash lines" ;;
    reading.big_ms) echo "L|Reading: runner start on a 3.9 MB key script, one frame (ms)" ;;
    reading.one_ms) echo "L|Reading: the same on a one-line script (ms)" ;;
    reading.big_rss_kb) echo "L|Reading: resident memory, 3.9 MB script (kB)" ;;
    reading.one_rss_kb) echo "-|Reading: resident memory, one-line script (kB)" ;;
    reading.ns_per_byte) echo "L|Reading: ns a byte" ;;
    reading.memory_x_file) echo "L|Reading: memory beyond the one-line start (x the file)" ;;
    verify.desktop_ms) echo "L|pelkodog --verify of a kept run (ms)" ;;
    verify.runner_ms) echo "L|pelkodog-headless --verify of the same run (ms)" ;;
    verify.bare_ms) echo "L|The runner over the run's keys alone, as many frames, unchecked (ms)" ;;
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
    floor.pump.first_menu_frame_ms) echo "-|Floor, a window that only pumps: first present (ms)" ;;
    floor.pump.menu_cpu_percent) echo "-|Floor, a window that only pumps: CPU %, first phase" ;;
    floor.pump.play_cpu_percent) echo "-|Floor, a window that only pumps: CPU %, second phase" ;;
    floor.draw.first_menu_frame_ms) echo "-|Floor, a window drawing a whole picture a frame: first present (ms)" ;;
    floor.draw.menu_cpu_percent) echo "-|Floor, a window drawing a whole picture a frame: CPU %, first phase" ;;
    floor.draw.play_cpu_percent) echo "-|Floor, a window drawing a whole picture a frame: CPU %, second phase" ;;
    syscalls.game.menu) echo "L|Desktop: system calls a frame, menu" ;;
    syscalls.game.play) echo "L|Desktop: system calls a frame, play" ;;
    syscalls.game_sound.menu) echo "L|Desktop, a sound device (disk): system calls a frame, silent menu" ;;
    syscalls.floor.menu) echo "-|Floor, a window that only pumps: system calls a frame" ;;
    syscalls.floor.play) echo "-|Floor, a window that only pumps: system calls a frame, second phase" ;;
    driver.*.menu_cpu_percent) echo "L|SDL_RENDER_DRIVER=$(cut -d. -f2 <<<"$key"): CPU %, menu" ;;
    driver.*.play_cpu_percent) echo "L|SDL_RENDER_DRIVER=$(cut -d. -f2 <<<"$key"): CPU %, play" ;;
    driver.*.play_rss_kb) echo "L|SDL_RENDER_DRIVER=$(cut -d. -f2 <<<"$key"): resident memory (kB)" ;;
    web.c*.first_menu_frame_ms) echo "L|Web, $(cut -d. -f2 <<<"$key" | tr -d c) core(s): navigation to first menu frame (ms, median of 3)" ;;
    web.c*.first_menu_frame_min_ms) echo "-|Web, $(cut -d. -f2 <<<"$key" | tr -d c) core(s): the same, the fastest load (ms)" ;;
    web.c*.bare_first_picture_ms) echo "-|Web, $(cut -d. -f2 <<<"$key" | tr -d c) core(s): a bare page's first picture (ms, median of 3)" ;;
    web.c*.bare_first_picture_min_ms) echo "-|Web, $(cut -d. -f2 <<<"$key" | tr -d c) core(s): the same, the fastest load (ms)" ;;
    web.c*.first_menu_frame_x_bare) echo "L|Web, $(cut -d. -f2 <<<"$key" | tr -d c) core(s): first menu frame (x bare page)" ;;
    web.bytes) echo "L|Web: bytes of the site" ;;
    web.gzip_bytes) echo "L|Web: bytes of the site, gzipped" ;;
    web.floor_busy_ms_per_s) echo "-|Web: bare canvas page, main-thread ms/s (one core)" ;;
    web.menu_busy_ms_per_s) echo "-|Web: menu, main-thread ms/s (one core)" ;;
    web.play_busy_ms_per_s) echo "-|Web: play, main-thread ms/s (one core)" ;;
    web.menu_x_floor) echo "L|Web: menu (x bare canvas page)" ;;
    web.play_x_floor) echo "L|Web: play (x bare canvas page)" ;;
    web.play_frames_per_s) echo "-|Web: frames/s in play" ;;
    web.canvas_css_px) echo "-|Web: canvas CSS width (px)" ;;
    web.menu_file_opens_per_frame) echo "-|Web: menu, opens in the game's file system a frame" ;;
    web.menu_level_reads_per_frame) echo "-|Web: menu, readings of the sound level a frame" ;;
    web.menu_canvas_puts_per_frame) echo "-|Web: menu, pictures put on the canvas a frame" ;;
    web.play_file_opens_per_frame) echo "-|Web: play, opens in the game's file system a frame" ;;
    web.play_level_reads_per_frame) echo "-|Web: play, readings of the sound level a frame" ;;
    web.play_canvas_puts_per_frame) echo "-|Web: play, pictures put on the canvas a frame" ;;
    *) echo "-|$key" ;;
    esac
}

Value() { sed -n "s/^$(sed 's/[.[\*^$]/\\&/g' <<<"$1")=//p" "$2" | head -n 1; }

# The figures that have a floor, each beside it from the same run ($1: the
# medians), as ratios: how many times its floor the figure is.
FloorTable() {
    local values=$1
    Row() {
        local label=$1 now=$2 floor=$3 ratio=-
        if [[ $now =~ ^[0-9.]+$ ]] && [[ $floor =~ ^[0-9.]+$ ]]; then
            ratio=$(awk -v a="$now" -v b="$floor" 'BEGIN { if (b + 0 == 0) print "-"; else printf "%.2f", a / b }')
        fi
        printf '| %-70s | %10s | %10s | %6s |\n' "$label" "${now:--}" "${floor:--}" "$ratio"
    }
    V() { Value "$1" "$values"; }
    printf '| %-70s | %10s | %10s | %6s |\n|%s|%s|%s|%s|\n' "Figure (medians)" "Now" "Floor" "Ratio" \
        "$(printf -- '-%.0s' {1..72})" "------------" "------------" "--------"
    Row "Reading a 3.9 MB key script: runner start, one frame (ms) / one line" "$(V reading.big_ms)" "$(V reading.one_ms)"
    Row "Reading: ns a byte / the aim of 3" "$(V reading.ns_per_byte)" 3
    Row "Reading: memory beyond the one-line start (x the file) / 1" "$(V reading.memory_x_file)" 1
    local count
    for count in 3 2 1; do
        Row "Page, $count core(s): first menu frame / a bare page's first picture (ms)" \
            "$(V web.c$count.first_menu_frame_ms)" "$(V web.c$count.bare_first_picture_ms)"
    done
    Row "Page: main-thread ms/s, menu / a bare canvas (one core)" "$(V web.menu_busy_ms_per_s)" "$(V web.floor_busy_ms_per_s)"
    Row "Page: main-thread ms/s, play / a bare canvas (one core)" "$(V web.play_busy_ms_per_s)" "$(V web.floor_busy_ms_per_s)"
    Row "Page: bytes gzipped / the aim of 200 KB" "$(V web.gzip_bytes)" 204800
    Row "Page: opens in the game's file system a frame, menu / none" "$(V web.menu_file_opens_per_frame)" 0
    Row "Page: opens in the game's file system a frame, play / none" "$(V web.play_file_opens_per_frame)" 0
    Row "Page: readings of the sound level a frame in play / none" "$(V web.play_level_reads_per_frame)" 0
    Row "Desktop: CPU %, menu / a window that only pumps" "$(V desktop.default.menu_cpu_percent)" "$(V floor.pump.menu_cpu_percent)"
    Row "Desktop: CPU %, play / a window that only pumps" "$(V desktop.default.play_cpu_percent)" "$(V floor.pump.play_cpu_percent)"
    Row "Desktop: CPU %, play / a window drawing a whole picture a frame" "$(V desktop.default.play_cpu_percent)" "$(V floor.draw.play_cpu_percent)"
    Row "Desktop: system calls a frame, menu / a window that only pumps" "$(V syscalls.game.menu)" "$(V syscalls.floor.menu)"
    Row "Desktop: system calls a frame, play / a window that only pumps" "$(V syscalls.game.play)" "$(V syscalls.floor.play)"
    Row "Desktop, a sound device: system calls a frame, silent menu / the same" "$(V syscalls.game_sound.menu)" "$(V syscalls.floor.menu)"
    Row "Desktop: first menu frame / the drawing window's first present (ms)" "$(V desktop.default.first_menu_frame_ms)" "$(V floor.draw.first_menu_frame_ms)"
    local trace traceFast copy
    trace=$(V runner.fps_trace)
    traceFast=$(V runner.fps_trace_xxh3)
    copy=$(V screen.BareCopy.min_ns)
    [[ $trace =~ ^[0-9.]+$ ]] && trace=$(awk -v f="$trace" 'BEGIN { printf "%.2f", 1e6 / f }')
    [[ $traceFast =~ ^[0-9.]+$ ]] && traceFast=$(awk -v f="$traceFast" 'BEGIN { printf "%.2f", 1e6 / f }')
    [[ $copy =~ ^[0-9.]+$ ]] && copy=$(awk -v c="$copy" 'BEGIN { printf "%.2f", c / 1000 }')
    Row "Runner --trace: us a frame / a frame's copy (us)" "$trace" "$copy"
    Row "Runner --trace, a format 2 script (XXH3): us a frame / a frame's copy" "$traceFast" "$copy"
    Row "pelkodog --verify of a kept run / the runner over its keys alone (ms)" "$(V verify.desktop_ms)" "$(V verify.bare_ms)"
    Row "pelkodog --verify of a kept run / pelkodog-headless --verify (ms)" "$(V verify.desktop_ms)" "$(V verify.runner_ms)"
}

if [ -z "$compare" ]; then
    echo "== Building this tree (build/, build-web/)"
    BuildTree "$here" build
    core=${BENCH_CORE:-$(LastCore)}
    for round in $(seq "$rounds"); do Measure "$here" "$work/this.$round" "$round"; done
    Combine "$work/this" $(for round in $(seq "$rounds"); do echo "$work/this.$round"; done)
    {
        echo "Measured by \`./bench.sh\` on $(date -u +%Y-%m-%d) at $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- || echo " (with changes)"), $rounds rounds:"
        echo "$(nproc) cores, $(uname -m), load average $(cut -d' ' -f1-3 /proc/loadavg) when done."
        echo
        printf '| %-70s | %10s | %10s |\n|%s|%s|%s|\n' "Figure" "Min" "Median" "$(printf -- '-%.0s' {1..72})" \
            "------------" "------------"
        while IFS='=' read -r key value; do
            printf '| %-70s | %10s | %10s |\n' "$(Label "$key" | cut -d'|' -f2)" "$(Value "$key" "$work/this.min")" \
                "${value:--}"
        done <"$work/this"
        echo
        echo "Beside their floors, from the same run:"
        echo
        FloorTable "$work/this"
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
# Turn about in every round, so that a change in the machine's load falls on both.
for round in $(seq "$rounds"); do
    Measure "$work/other" "$work/that.$round" "$round"
    Measure "$here" "$work/this.$round" "$round"
done
Combine "$work/that" $(for round in $(seq "$rounds"); do echo "$work/that.$round"; done)
Combine "$work/this" $(for round in $(seq "$rounds"); do echo "$work/this.$round"; done)
echo
echo "== This tree ($(git rev-parse --short HEAD)$(git diff --quiet HEAD -- && echo "" || echo ", with changes")) against $compare ($(git rev-parse --short "$compare")), medians of $rounds rounds, $(date -u +%Y-%m-%d), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "slower: how many times this tree's cost is REV's (time, bytes, CPU; frames/s inverted); above 1 is slower"
printf '| %-70s | %12s | %12s | %7s |\n' "Figure" "$compare" "this tree" "slower"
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
    printf '| %-70s | %12s | %12s | %7s |\n' "$label" "${other:--}" "${value:--}" "$ratio"
done <"$work/this"
echo
echo "This tree beside its floors:"
FloorTable "$work/this"
if [ ${#slowerThan[@]} -eq 0 ]; then
    echo "nothing is slower than 1.1 x $compare"
else
    echo "SLOWER than 1.1 x $compare: $(printf '%s; ' "${slowerThan[@]}")"
fi
