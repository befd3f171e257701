#!/usr/bin/env bash
# End to end in a real X server: the game starts showing its picture, Replay
# cuts it into pieces in the drawer, a piece is dragged out as a lifted
# image and dropped on the play area, and Exit saves the settings.
# Usage: play_e2e.sh path/to/quiltra
set -euo pipefail
game=$1
work=$(mktemp -d)
cleanup() {
  [ -n "${gamepid:-}" ] && kill "$gamepid" 2>/dev/null || true
  [ -n "${xvfbpid:-}" ] && kill "$xvfbpid" 2>/dev/null || true
  [ -n "${E2E_KEEP:-}" ] && cp "$work"/*.png "$E2E_KEEP"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A private X server on the first free display.
exec 5> "$work/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfbpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/display")
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy HOME="$work" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/config/Tolvenar"
printf '[General]\nSource%%20picture=0\nMusic=0\nSound=0\n' > "$work/config/Tolvenar/Quiltra.conf"

"$game" >"$work/game.log" 2>&1 &
gamepid=$!
timeout 20 xdotool search --sync --onlyvisible --name '^Pelmora$' >/dev/null || fail "no main window"
sleep 2

shot() { import -window root "$work/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
green=$(convert xc:'rgb(0,128,64)' -format '%[pixel:p{0,0}]' info:)
yellow=$(convert xc:'rgb(255,255,0)' -format '%[pixel:p{0,0}]' info:)

shot start
[ "$(pixel start 100 100)" != "$green" ] || fail "the start picture is not shown"
[ "$(pixel start 700 600)" = "$green" ] || fail "the play area is not the background colour"

# Replay: the board empties into the drawer.
xdotool mousemove 20 33 click 1
sleep 2
shot replay
[ "$(pixel replay 100 100)" = "$green" ] || fail "the board was not cut"

# The first place in the drawer with a good run of piece pixels in seven
# rows on end: press in the middle of the run of the row in their middle.
# The column may be scrolled sideways, so a row can cross a piece's edge
# twice; the longest unbroken run is taken, not the mean of the row.
read -r px py < <(convert "$work/replay.png" -crop 80x640+1165+60 +repage txt:- |
  awk -v y0=60 -v x0=1165 -v bg="#FFFF00" 'NR > 1 {
      split($1, a, /[,:]/); x = a[1]; y = a[2]
      if (y != cy) { cy = y; run = 0; last = -2 }
      if ($3 != bg) {
        run = (last == x - 1) ? run + 1 : 1; last = x
        if (run > best[y]) { best[y] = run; mid[y] = x - int(run / 2) }
      }
    }
    END {
      for (y = 0; y + 6 < 640; y++) {
        ok = 1
        for (k = 0; k <= 6; k++) if (best[y + k] < 25) ok = 0
        if (ok) { printf "%d %d\n", x0 + mid[y + 3], y0 + y + 3; exit }
      }
    }')
[ -n "${px:-}" ] || fail "no piece in the drawer"
[ "$(pixel replay "$px" "$py")" != "$yellow" ] || fail "pressing beside the piece"

xdotool mousemove "$px" "$py" mousedown 1
sleep 0.3
for i in $(seq 1 12); do
  xdotool mousemove $((px + (600 - px) * i / 12)) $((py + (600 - py) * i / 12))
  sleep 0.05
done
sleep 0.5
shot dragging
[ "$(pixel dragging 600 600)" != "$green" ] || fail "no lifted piece under the pointer"
xdotool mouseup 1
sleep 1
shot dropped
[ "$(pixel dropped 600 600)" != "$green" ] || fail "the piece did not land on the play area"

# Exit from the menu saves the settings and ends the program.
xdotool mousemove 28 8 click 1
sleep 0.7
xdotool mousemove 40 119 click 1
for _ in $(seq 50); do kill -0 "$gamepid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$gamepid" 2>/dev/null && fail "the game did not end on Exit"
gamepid=
values=$(grep -c '=' "$work/config/Tolvenar/Quiltra.conf")
[ "$values" -eq 51 ] || fail "$values values saved instead of 51"
echo "1 passed, 0 failed"
