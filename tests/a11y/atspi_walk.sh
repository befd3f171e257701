#!/usr/bin/env bash
# Starts the game on a private X server with its own session and
# accessibility bus, and prints what a screen reader sees of the main window
# and of each dialog opened from the keyboard (Preferences, the sample
# chooser, the custom grid, the high-score table, About), then plays a piece
# home by keys alone as a screen reader hears it.
#   tests/a11y/atspi_walk.sh build/bin/quiltra [display number]
# Needs Xvfb, xdotool, dbus, at-spi2-core, python3-gi and gir1.2-atspi-2.0.
set -euo pipefail

game=$(readlink -f "$1")
display=":${2:-54}"
here=$(dirname "$(readlink -f "$0")")

# Debian's own Python, which python3-gi serves, even where another one
# comes first on the path.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
for tool in Xvfb xdotool dbus-run-session "$python"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is missing" >&2; exit 77; }
"$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null \
  || { echo "python3-gi or gir1.2-atspi-2.0 is missing" >&2; exit 77; }

if [ -z "${QUILTRA_IN_SESSION:-}" ]; then
  export QUILTRA_IN_SESSION=1
  exec dbus-run-session -- bash "$0" "$@"
fi

home=$(mktemp -d)
cleanup() {
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

Xvfb "$display" -noreset -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
x_pid=$!
export DISPLAY="$display"
# Every wait is for what the next step needs, a minute at most each.
limit=60
until_ready() {
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
until_ready xdotool getmouselocation || { echo "Xvfb did not start" >&2; exit 1; }

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!
until_ready dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress ||
  { echo "the accessibility bus did not start" >&2; exit 1; }

HOME="$home" XDG_CONFIG_HOME="$home/.config" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$game" >/dev/null 2>&1 &
game_pid=$!

# Prints the walk of the named window once it is on the bus.
walk() {
  local out rc end=$((SECONDS + limit))
  while :; do
    out=$("$python" "$here/atspi_walk.py" Quiltra "$1" 2>&1) && rc=0 || rc=$?
    if [ -n "$out" ] && { [ $rc -eq 0 ] || [ $rc -eq 3 ]; }; then
      printf '%s\n' "$out"
      if [ $rc -eq 3 ]; then faults=1; fi
      return 0
    fi
    [ "$SECONDS" -lt "$end" ] || break
    sleep 0.5
  done
  printf '%s\n' "$out"
  return 1
}

# No window of the title is on the screen.
gone() { ! xdotool search --onlyvisible --name "^$1\$"; }

faults=0
echo "== main window"
walk Pelmora
# Every window the game shows, one a line: none may be an unnamed filler.
echo "== the game's windows"
"$python" "$here/atspi_walk.py" Quiltra 2>&1 | grep -v '^ ' || true
# Each dialog opened and closed through the bus, as a screen reader user
# would: the tool button or menu item named, pressed, then its closing
# button. A press that opens a modal dialog is answered only when the dialog
# closes, so it runs aside.
for step in "偏好設定:偏好設定:取消" "選擇圖片:新的圖片:離開" "自訂大小:自訂:取消" "分數排行榜:最高紀錄:關閉" \
    "關於Pelmora:關於(A)...:確定"; do
  IFS=: read -r title opener closer <<<"$step"
  timeout 30 "$python" "$here/atspi_walk.py" --press "$opener" 2>/dev/null &
  press_pid=$!
  echo "== $title"
  walk "$title" || { echo "(not opened)"; faults=1; }
  "$python" "$here/atspi_walk.py" --press "$closer" || xdotool key Escape
  wait "$press_pid" 2>/dev/null || true
  # The next one opens over the main window alone.
  until_ready gone "$title" || { echo "($title did not close)"; faults=1; }
done
# A game started: the gauge's range is the number of pieces.
gauge() { walk Pelmora | grep -E "progress bar" || true; }
before=$(gauge)
"$python" "$here/atspi_walk.py" --press 再玩一次
end=$((SECONDS + limit))
while [ "$(gauge)" = "$before" ] && [ "$SECONDS" -lt "$end" ]; do sleep 0.5; done
echo "== main window, a game started"
walk Pelmora | grep -E "progress bar|遊戲時間|scroll bar" || true
# The keyboard plays: the drawer's first piece home by keys alone, each step
# said by the surface that has the keyboard (screenshots into
# $QUILTRA_SHOTS when set).
echo "== keys"
timeout 300 "$python" "$here/atspi_walk.py" --play-keys ${QUILTRA_SHOTS:-} || { echo "(not played home)"; faults=1; }
exit $faults
