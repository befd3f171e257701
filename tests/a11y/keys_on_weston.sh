#!/usr/bin/env bash
# The keyboard's play on Wayland, looked at by hand: weston (its X11
# backend, so that xdotool's keys reach it) on a private X server, the game a
# native Wayland client on it with its own accessibility bus; the drawer's
# first piece is played home by keys alone as atspi_walk.py --play-keys does.
#   tests/a11y/keys_on_weston.sh build/bin/quiltra [screenshot folder]
# Needs Xvfb, weston, xdotool, ImageMagick, dbus, at-spi2-core, python3-gi.
# Weston reads X's events in its own time and says nothing when it has, so
# the steps that hand it the pointer and the keyboard are given moments.
set -uo pipefail
if [ -z "${QUILTRA_IN_SESSION:-}" ]; then
  export QUILTRA_IN_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi
game=$(readlink -f "$1")
shots=${2:-}
here=$(dirname "$(readlink -f "$0")")
walk() { /usr/bin/python3 "$here/atspi_walk.py" "$@"; }
work=$(mktemp -d)
exec 5> "$work/display"
Xvfb -displayfd 5 -noreset -screen 0 1600x1000x24 -nolisten tcp >"$work/x.log" 2>&1 &
xpid=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
exec 5>&-
export DISPLAY=:$(head -n1 "$work/display")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bpid=$!
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --socket=quiltra-keys --width=1500 --height=950 --idle-time=0 \
  >"$work/weston.log" 2>&1 &
wpid=$!
for _ in $(seq 600); do [ -S "$XDG_RUNTIME_DIR/quiltra-keys" ] && break; sleep 0.1; done
export WAYLAND_DISPLAY=quiltra-keys
mkdir -p "$work/home"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=wayland \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$game" >"$work/game.log" 2>&1 &
gpid=$!
for _ in $(seq 600); do walk Quiltra >/dev/null 2>&1; [ $? -ne 1 ] && break; sleep 0.1; done
sleep 2
walk --press 再玩一次
sleep 3
win=$(xdotool search --maxdepth 1 --name "" 2>/dev/null | tail -1)
xdotool windowfocus "$win"
# Weston follows a pointer that comes in from outside its window; clicks on
# the play area's empty part and on the title give the game the keyboard.
xdotool mousemove 1580 990; sleep 0.3
xdotool mousemove 700 560; sleep 0.3
xdotool mousemove 710 570; sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 1
xdotool mousemove 1000 600; sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 1
xdotool mousemove 700 40; sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 1
timeout 300 /usr/bin/python3 "$here/atspi_walk.py" --play-keys $shots
rc=$?
kill $gpid $wpid $bpid $xpid 2>/dev/null
wait
rm -rf "$work"
exit $rc
