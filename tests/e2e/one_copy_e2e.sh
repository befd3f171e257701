#!/usr/bin/env bash
# End to end in a real X server: one copy of the game per player. A second
# start with the same home brings the running copy's window to the front
# (above a window that covered it) and ends by itself, leaving one game
# window; after the first copy is killed with SIGKILL, a new start shows the
# game, and is the copy that a further start brings up.
# Usage: one_copy_e2e.sh path/to/quiltra
set -euo pipefail
game=$1
. "$(dirname "$0")/x_session.sh"
command -v xmessage >/dev/null || { echo "SKIP: xmessage is not installed (x11-utils)"; exit 77; }
start_xvfb 1280x800
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/config/Tolvenar"
printf '[General]\nSource%%20picture=0\nMusic=0\nSound=0\n' > "$work/config/Tolvenar/Quiltra.conf"

coverpid=
stop_cover() { [ -n "$coverpid" ] && kill "$coverpid" 2>/dev/null; coverpid=; }
trap 'stop_cover; cleanup' EXIT
shot() { import -window root "$work/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
colour() { convert xc:"$1" -format '%[pixel:p{0,0}]' info:; }
blue=$(colour 'rgb(0,0,255)')
windows() { xdotool search --onlyvisible --name '^Pelmora$' 2>/dev/null | wc -l; }
await() {
  local name=$1 end=$((SECONDS + limit))
  shift
  until shot "$name" && "$@" "$name"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
start_game() {
  "$game" >>"$work/game.log" 2>&1 &
  gamepid=$!
  timeout "$limit" xdotool search --sync --onlyvisible --name '^Pelmora$' >/dev/null || fail "no main window"
  [ "$(windows)" = 1 ] || fail "$(windows) game windows after a start"
}
# Another start with the same home: it must end by itself, with status 0.
second_start() {
  local status=0
  timeout "$limit" "$game" >"$work/second.log" 2>&1 || status=$?
  [ "$status" = 124 ] && fail "the second start did not end by itself"
  [ "$status" = 0 ] || { cat "$work/second.log"; fail "the second start ended with status $status"; }
  kill -0 "$gamepid" 2>/dev/null || fail "the running copy ended"
  [ "$(windows)" = 1 ] || fail "$(windows) game windows after a second start"
}
# A window of another program over the whole screen (no window manager:
# the last one mapped is on top).
cover() {
  xmessage -geometry 1280x800+0+0 -bg '#0000ff' -fg '#0000ff' cover >/dev/null 2>&1 &
  coverpid=$!
  covered() { [ "$(pixel "$1" 640 400)" = "$blue" ]; }
  await covered covered || fail "the covering window did not come up"
}
in_front() { [ "$(pixel "$1" 640 400)" != "$blue" ] && [ "$(pixel "$1" 5 5)" != "$blue" ]; }

start_game
first=$gamepid
cover
second_start
await front in_front || fail "the running copy's window did not come to the front"
stop_cover
echo "ok: a second start brought the running copy up and ended"

# The first copy is killed; its lock and socket stay behind.
kill -9 "$first"
wait "$first" 2>/dev/null || true
gamepid=
[ -S "$XDG_DATA_HOME/Tolvenar/Quiltra/quiltra.socket" ] || fail "the killed copy left no socket behind (nothing tested)"
start_game
shown() { [ "$(pixel "$1" 640 400)" != "$blue" ]; }
await restarted shown || fail "the game is not shown after a start that followed a kill"
# The new start is the player's copy now: it answers the next one.
cover
second_start
await front2 in_front || fail "the copy started after the kill did not come to the front"
echo "ok: a claim left by a killed copy was taken over"

# A start without the runtime folder is the same player: the claim lies in
# the player's own folders, not in the session's.
cover
(unset XDG_RUNTIME_DIR; second_start) || exit 1
await front3 in_front || fail "a start without a runtime folder did not bring the running copy up"
stop_cover
[ -z "$(ls -A "$XDG_RUNTIME_DIR")" ] || fail "the claim left files in the runtime folder: $(ls -A "$XDG_RUNTIME_DIR")"
echo "ok: a start without a runtime folder found the running copy"
echo "3 passed, 0 failed"
