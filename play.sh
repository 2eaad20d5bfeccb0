#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh

EnsurePackages "${PELKO_BUILD_PACKAGES[@]}"
BuildInto build Release -DPELKO_BUILD_TESTS=OFF

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "pelkodog: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); without one, run: xvfb-run ./play.sh" >&2
    exit 1
fi
exec build/pelkodog
