#!/usr/bin/env bash
# End to end in a real X server: the game starts showing its picture, Replay
# cuts it into pieces in the drawer, a piece is dragged out as a lifted
# image and dropped on the play area, and Exit saves the settings.
# Every step waits for what it needs on the screen, with a time limit, and
# finds its places from the window's geometry, so that a loaded machine only
# makes it slower.
# Usage: play_e2e.sh path/to/quiltra
set -euo pipefail
game=$1
. "$(dirname "$0")/x_session.sh"
start_xvfb 1280x800
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy HOME="$work" XDG_CONFIG_HOME="$work/config"
mkdir -p "$work/config/Tolvenar"
printf '[General]\nSource%%20picture=0\nMusic=0\nSound=0\n' > "$work/config/Tolvenar/Quiltra.conf"

"$game" >"$work/game.log" 2>&1 &
gamepid=$!
win=$(timeout "$limit" xdotool search --sync --onlyvisible --name '^Pelmora$' | head -n1) || fail "no main window"

shot() { import -window root "$work/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
colour() { convert xc:"$1" -format '%[pixel:p{0,0}]' info:; }
green=$(colour 'rgb(0,128,64)')
yellow=$(colour 'rgb(255,255,0)')

# Takes screenshots named $1 until the test "$2 ..." holds on one of them.
await() {
  local name=$1 end=$((SECONDS + limit))
  shift
  until shot "$name" && "$@" "$name"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# The window's place, and from it the places the player aims at: the menu
# bar runs along its top, the drawer is its right 120 pixels, the play area
# the rest below the tool bar.
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
drawer_x=$((wx + ww - 120))
picture_x=$((wx + 100)) picture_y=$((wy + 150)) # inside the picture at (2, 2)
open_x=$((wx + (ww - 120) * 3 / 4)) open_y=$((wy + wh * 3 / 4)) # beside it

start_shown() {
  [ "$(pixel "$1" "$picture_x" "$picture_y")" != "$green" ] &&
    [ "$(pixel "$1" "$open_x" "$open_y")" = "$green" ]
}
await start start_shown || fail "the start picture is not shown on the background colour"

# Opens the game menu at its title and clicks its first or its last item,
# 10 pixels inside the opened menu's window.
menu_item() {
  local before popup end=$((SECONDS + limit))
  before=$(xdotool search --onlyvisible --pid "$gamepid" 2>/dev/null | sort)
  xdotool mousemove $((wx + 28)) $((wy + 8)) click 1
  until popup=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$gamepid" 2>/dev/null | sort) | head -n1) &&
        [ -n "$popup" ]; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  if [ "$1" = first ]; then
    xdotool mousemove $((X + WIDTH / 2)) $((Y + 10)) click 1
  else
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10)) click 1
  fi
}

# Replay: the board empties into the drawer.
menu_item first || fail "the game menu did not open"

# The first drawer row with a long run of piece pixels; press in the middle
# of that run, so that the press lands on the piece and not between its tabs.
find_piece() {
  px= py=
  # Left of the drawer's vertical scroll bar, whose pixels would run on
  # from a piece's edge.
  read -r px py < <(convert "$work/$1.png" -crop "100x$((wh - 80))+$drawer_x+$((wy + 60))" +repage txt:- |
    awk -v x0="$drawer_x" -v y0=$((wy + 60)) -v bg="#FFFF00" 'NR > 1 {
        split($1, a, /[,:]/); x = a[1] + 0; y = a[2] + 0
        if (x == 0) run = 0
        if ($3 != bg) { if (run == 0) first = x; run++ } else run = 0
        if (run > best[y]) { best[y] = run; mid[y] = first + int(run / 2) }
      }
      END { for (y = 0; y < 4000; y++) if (best[y] >= 25 && best[y + 3] >= 25) { printf "%d %d\n", x0 + mid[y + 3], y0 + y + 3; exit } }') || true
  [ -n "${px:-}" ]
}
# The drawer settles after its first paint (its scroll bars come and it
# scrolls to centre its column): only a drawer that looks the same on three
# screenshots in a row is pressed.
drawer_sum() { convert "$work/$1.png" -crop "120x$((wh - 60))+$drawer_x+$((wy + 60))" +repage rgb:- | md5sum; }
settled=0 last_sum=
cut() {
  [ "$(pixel "$1" "$picture_x" "$picture_y")" = "$green" ] || return 1
  local sum
  sum=$(drawer_sum "$1")
  if [ "$sum" = "$last_sum" ]; then settled=$((settled + 1)); else settled=0 last_sum=$sum; fi
  [ "$settled" -ge 2 ] && find_piece "$1"
}
await replay cut || fail "the board was not cut into the drawer"
[ "$(pixel replay "$px" "$py")" != "$yellow" ] || fail "pressing beside the piece"

# Drag it to an open spot of the play area, in steps as a hand would.
xdotool mousemove "$px" "$py" mousedown 1
for i in $(seq 1 12); do
  xdotool mousemove $((px + (open_x - px) * i / 12)) $((py + (open_y - py) * i / 12))
  sleep 0.05
done
lifted() { [ "$(pixel "$1" "$open_x" "$open_y")" != "$green" ]; }
await dragging lifted || { xdotool mouseup 1; fail "no lifted piece under the pointer (pressed at $px,$py, now at $open_x,$open_y)"; }
xdotool mouseup 1
# Away from the piece, so that only the dropped piece can show there.
xdotool mousemove $((wx + 5)) $((wy + wh - 5))
await dropped lifted || fail "the piece did not land on the play area"

# Exit from the menu saves the settings and ends the program.
menu_item last || fail "the game menu did not open for Exit"
end=$((SECONDS + limit))
while kill -0 "$gamepid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
kill -0 "$gamepid" 2>/dev/null && fail "the game did not end on Exit"
gamepid=
# The 51 settings, the board size, the drawer's width, its edge-first
# switch, click to lift, the question before a new game, the guide's place
# and size, the drawer's piece size, colour sort and edge filter, the faint
# picture and its strength, and beside them the folder of the game that
# saved them.
values=$(grep '=' "$work/config/Tolvenar/Quiltra.conf" | grep -vc '^Game%20folder=')
[ "$values" -eq 65 ] || fail "$values values saved instead of 65"
grep -q '^Game%20folder=/' "$work/config/Tolvenar/Quiltra.conf" || fail "the game folder was not saved"
echo "1 passed, 0 failed"
