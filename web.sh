#!/usr/bin/env bash
# The game in a web browser: installs what is missing (Debian's emscripten
# and node), makes the data files with a native build, builds the page into
# build-web/site/ with emscripten and serves it on http://127.0.0.1:8000/.
#
#   ./web.sh           build and serve (PORT=N for another port)
#   ./web.sh --build   build only
#
# PELKO_WEB_ASSETS=FOLDER takes the data files from that native build folder
# (default build-web-host, made here when needed).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh

EnsurePackages "${PELKO_BUILD_PACKAGES[@]}" "${PELKO_WEB_PACKAGES[@]}"
export NODE_PATH=/usr/share/nodejs  # Debian's emscripten finds acorn there

assets=${PELKO_WEB_ASSETS:-build-web-host}
if [ "$assets" = build-web-host ]; then
    cmake -S . -B build-web-host -DCMAKE_BUILD_TYPE=Release -DPELKO_BUILD_GAME=OFF -DPELKO_BUILD_TESTS=OFF \
        -DPELKO_BUILD_BENCHMARKS=OFF >/dev/null
    cmake --build build-web-host --parallel "$(nproc)" --target pelkodog-data pelkodog-icon
fi
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPELKO_WEB_ASSETS_DIR="$(cd "$assets" && pwd)" >/dev/null
cmake --build build-web --parallel "$(nproc)"

[ "${1:-}" = "--build" ] && exit 0
exec node tests/web/static_server.js build-web/site "${PORT:-8000}"
