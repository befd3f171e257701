#!/usr/bin/env bash
# Starts the built game in a private X server and saves a screenshot of the
# screen: scripts/screenshot.sh [output.png] [seconds to wait]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
wait=${2:-3}
display=:$((90 + RANDOM % 9))
home=$(mktemp -d)
Xvfb "$display" -noreset -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
sleep 1
DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config SDL_AUDIODRIVER=dummy ./build/bin/quiltra >/dev/null 2>&1 &
game=$!
sleep "$wait"
DISPLAY=$display import -window root "$out"
kill $game 2>/dev/null || true
echo "saved $out"
