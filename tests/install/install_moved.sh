#!/usr/bin/env bash
# The installed game, moved: install the build into a scratch DESTDIR, play
# it once there so that its settings name its own files in that place, move
# the whole tree elsewhere and start it again with those settings. It must
# start without an error box, show the sample picture, keep the player's own
# sound file and store the files of the new place on exit.
# Usage: install_moved.sh <build folder>
set -euo pipefail
build=$1
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
# end_process PID: asks it to end and waits until it has; the game writes its
# settings into the work folder as it ends, so the folder can only go once it
# is gone. One that hangs is killed after ten seconds.
end_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  [ -n "${gamepid:-}" ] && end_process "$gamepid"
  [ -n "${xvfbpid:-}" ] && end_process "$xvfbpid"
  [ -n "${INSTALL_KEEP:-}" ] && cp "$work"/*.png "$INSTALL_KEEP"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/game.log" ] && cat "$work/game.log"; exit 1; }

DESTDIR="$work/old" cmake --install "$build" --prefix /usr >"$work/install.log" || fail "install: $(cat "$work/install.log")"
game=usr/games/quiltra
[ -x "$work/old/$game" ] || game=usr/bin/quiltra
[ -x "$work/old/$game" ] || fail "no installed game"
for f in Sample.bmp music.mid press.wav release.wav fixed.wav error.wav rotate.wav win.wav; do
  [ -f "$work/old/usr/share/quiltra/$f" ] || fail "$f is not installed"
done
[ ! -e "$work/old/usr/games/Sample.bmp" ] && [ ! -e "$work/old/usr/bin/Sample.bmp" ] || fail "data beside the installed game"

exec 5> "$work/display"
Xvfb -displayfd 5 -noreset -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfbpid=$!
ready=$((SECONDS + 60))
until [ -s "$work/display" ] || [ "$SECONDS" -ge "$ready" ]; do sleep 0.1; done
[ -s "$work/display" ] || fail "no X server"
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
conf="$XDG_CONFIG_HOME/Tolvenar/Quiltra.conf"
mkdir -p "$HOME/sounds" "$(dirname "$conf")"
cp "$work/old/usr/share/quiltra/fixed.wav" "$HOME/sounds/mine.wav"
# Start without the finished-picture window, whose stay-on-top frame would
# cover the play area; music on, as it is by default.
printf '[General]\nSource%%20picture=0\nSound%%20fixed=%s\n' "$HOME/sounds/mine.wav" > "$conf"

# An error box is titled with the application title, the main window
# "Pelmora". Wait for the main window and then for the start picture on the
# play area, failing on any error box meanwhile (the music is opened before
# the window shows, the start picture when it shows). Each step has a minute.
limit=60
errorbox() {
  if xdotool search --onlyvisible --name '^Quiltra$' >/dev/null 2>&1; then
    import -window root "$work/error.png"
    fail "an error box at start of $1"
  fi
}
green=$(convert xc:'rgb(0,128,64)' -format '%[pixel:p{0,0}]' info:)
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
# The sample picture at the top left, the play area's colour beside it.
picture_shown() {
  import -window root "$work/$1.png" &&
    [ "$(pixel "$1" 100 100)" != "$green" ] && [ "$(pixel "$1" 700 600)" = "$green" ]
}
start() {
  local end=$((SECONDS + limit))
  "$1" >"$work/game.log" 2>&1 &
  gamepid=$!
  until xdotool search --onlyvisible --name '^Pelmora$' >/dev/null 2>&1; do
    errorbox "$1"
    [ "$SECONDS" -lt "$end" ] || fail "no main window from $1"
    sleep 0.1
  done
  end=$((SECONDS + limit))
  until picture_shown "$2"; do
    errorbox "$1"
    [ "$SECONDS" -lt "$end" ] || fail "the sample picture is not shown on the play area's colour by $1"
    sleep 0.2
  done
  errorbox "$1"
}
quit() {
  local before end=$((SECONDS + limit))
  xdotool search --onlyvisible --name "^Pelmora$" windowfocus --sync 2>/dev/null || true
  # The menu, and its item once it is on the screen.
  before=$(xdotool search --onlyvisible --pid "$gamepid" 2>/dev/null | sort)
  xdotool key --clearmodifiers alt+g
  until comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$gamepid" 2>/dev/null | sort) | grep -q .; do
    [ "$SECONDS" -lt "$end" ] || fail "the game menu did not open"
    sleep 0.1
  done
  xdotool key x
  end=$((SECONDS + limit))
  while kill -0 "$gamepid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  kill -0 "$gamepid" 2>/dev/null && fail "the game did not end on Exit"
  gamepid=
}

start "$work/old/$game" first
quit
grep -q "^Sound%20press=$work/old/usr/share/quiltra/press.wav$" "$conf" || fail "the first run did not store its own files: $(cat "$conf")"

mv "$work/old" "$work/new"
start "$work/new/$game" moved
quit

for key in Music%20background Sound%20press Sound%20win; do
  grep "^$key=" "$conf" | grep -q "=$work/new/usr/share/quiltra/" || fail "$key does not name the new place: $(grep "^$key=" "$conf")"
done
grep -q "^Sound%20fixed=$HOME/sounds/mine.wav$" "$conf" || fail "the player's own sound was not kept"
echo "1 passed, 0 failed"
