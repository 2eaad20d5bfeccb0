#!/usr/bin/env bash
# Builds the Release version and its benchmarks and prints every figure of
# the game's speed as one table: each screen routine and the presentation
# beside a bare copy of the frame, the headless runner over a 20,000-frame
# recorded game, and the real game in a window under Xvfb. Reports only; a
# figure never makes it fail.
#   ./bench.sh                 everything (about six minutes)
#   BENCH_SECONDS=10 ./bench.sh   shorter desktop phases (30 s each by default)
#   ./bench.sh screens|runner|desktop   one part only
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh

EnsurePackages "${PELKO_BUILD_PACKAGES[@]}" "${PELKO_BENCH_PACKAGES[@]}"
part=${1:-all}
seconds=${BENCH_SECONDS:-30}
BuildInto build Release >/dev/null
work=$(mktemp -d /tmp/pelko-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
summary=$work/summary

Row() { printf '| %-52s | %s |\n' "$1" "$2" >>"$summary"; }

if [ "$part" = all ] || [ "$part" = screens ]; then
    echo "== Screen routines and presentation (Google Benchmark, 5 repetitions)"
    build/pelko_screen_bench build --benchmark_min_time=0.2 --benchmark_color=false | tee "$work/screens"
    # The ratio table at the end: routine, min ns, median ns, min x, median x.
    awk '/^routine/ {table = 1; next} table && NF == 5 {print}' "$work/screens" | while read -r name low middle xlow xmid; do
        Row "$name (x bare copy, min / median)" "$xlow / $xmid ($low ns min)"
    done
fi

if [ "$part" = all ] || [ "$part" = runner ]; then
    echo "== Headless runner, 20,000-frame recorded game (best of 3)"
    mkdir -p "$work/data"
    cp -r build/Graph build/Sound "$work/data/"
    for trace in no yes; do
        best=0
        for _ in 1 2 3; do
            rm -f "$work/data/Graph/highscore.dat"
            args=(--data "$work/data" --keys tests/golden/long_game.keys --frames 20000)
            [ $trace = yes ] && args+=(--trace "$work/trace.jsonl")
            fps=$(XDG_DATA_HOME=$work/user build/pelkodog-headless "${args[@]}" | sed -n 's/.*frames_per_s=\([0-9]*\).*/\1/p')
            [ "$fps" -gt "$best" ] && best=$fps
        done
        echo "trace=$trace frames_per_s=$best"
        Row "Headless runner frames/s, trace $trace" "$best"
    done
fi

if [ "$part" = all ] || [ "$part" = desktop ]; then
    for size in default 1024x768; do
        echo "== Desktop game under Xvfb, window $size, ${seconds} s menu + ${seconds} s play"
        bash benchmarks/frame_pace.sh build/pelkodog build/pelko_frame_bench "$seconds" "$size" | tee "$work/desktop-$size"
        value() { sed -n "s/^$1=//p" "$work/desktop-$size"; }
        Row "Desktop $size: first menu frame after exec (ms)" "$(value first_menu_frame_ms)"
        Row "Desktop $size: resident memory (kB), threads" "$(value play_rss_kb), $(value play_threads)"
        Row "Desktop $size: CPU % of a core, menu / play" "$(value menu_cpu_percent) / $(value play_cpu_percent)"
        Row "Desktop $size: menu periods median / p99 (ms), % at 31-32" \
            "$(value menu_period_median_ms) / $(value menu_period_p99_ms), $(value menu_period_31_32_percent)"
        Row "Desktop $size: play periods median / p99 (ms), % at 31-32" \
            "$(value play_period_median_ms) / $(value play_period_p99_ms), $(value play_period_31_32_percent)"
    done
    for driver in software opengl opengles2; do
        echo "== Desktop game, SDL_RENDER_DRIVER=$driver, default window"
        SDL_RENDER_DRIVER=$driver bash benchmarks/frame_pace.sh build/pelkodog build/pelko_frame_bench "$seconds" \
            | tee "$work/driver-$driver"
        value() { sed -n "s/^$1=//p" "$work/driver-$driver"; }
        Row "SDL_RENDER_DRIVER=$driver: CPU % menu / play, RSS kB" \
            "$(value menu_cpu_percent) / $(value play_cpu_percent), $(value play_rss_kb)"
    done
fi

echo
echo "== Summary ($(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m))"
printf '| %-52s | %s |\n|%s|%s|\n' "Figure" "Value" "$(printf -- '-%.0s' {1..54})" "-------"
cat "$summary"
