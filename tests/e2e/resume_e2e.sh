#!/usr/bin/env bash
# End to end in a real X server: a game is cut, a piece is dragged onto the
# play area and the clock runs a while; Alt+G X closes the game; the next
# start shows the same play area and drawer, with the clock stopped at the
# saved time and a 暫停 notice over the play area until Space, after which
# the notice goes and the clock runs on.
# Usage: resume_e2e.sh path/to/quiltra
set -euo pipefail
game=$1
. "$(dirname "$0")/x_session.sh"
start_xvfb 1280x800
. "$(dirname "$0")/saved_game_session.sh"

start_game
start_shown() {
  [ "$(pixel "$1" "$picture_x" "$picture_y")" != "$green" ] &&
    [ "$(pixel "$1" "$open_x" "$open_y")" = "$green" ]
}
await start start_shown || fail "the start picture is not shown"
[ ! -e "$saved" ] || fail "a saved game before any game"

# Replay from the keyboard: Alt+G, R.
menu alt+g r
find_piece() {
  px= py=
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
drawer_sum() { region "$1" "$(drawer)"; }
settled=0 last_sum=
cut() {
  [ "$(pixel "$1" "$picture_x" "$picture_y")" = "$green" ] || return 1
  local sum
  sum=$(drawer_sum "$1")
  if [ "$sum" = "$last_sum" ]; then settled=$((settled + 1)); else settled=0 last_sum=$sum; fi
  [ "$settled" -ge 2 ] && find_piece "$1"
}
await replay cut || fail "the board was not cut into the drawer"

xdotool mousemove "$px" "$py" mousedown 1
for i in $(seq 1 12); do
  xdotool mousemove $((px + (open_x - px) * i / 12)) $((py + (open_y - py) * i / 12))
  sleep 0.05
done
lifted() { [ "$(pixel "$1" "$open_x" "$open_y")" != "$green" ]; }
await dragging lifted || { xdotool mouseup 1; fail "no lifted piece under the pointer"; }
xdotool mouseup 1
xdotool mousemove $((wx + 5)) $((wy + wh - 5))
await dropped lifted || fail "the piece did not land on the play area"
# Let the clock run past a few seconds.
sleep 4
shot before
# Alt+G X: Exit.
menu alt+g x
wait_exit
[ -s "$saved" ] || fail "no saved game after closing mid-game"
elapsed=$(od -An -tu4 -j28 -N4 "$saved" | tr -d ' ')
[ "$elapsed" -ge 4000 ] || fail "saved time $elapsed ms, expected at least 4 s"

# The next start: the same play area and drawer, the clock at the saved time
# and still.
start_game
same_board() {
  [ "$(region "$1" "$(play_area)")" = "$(region before "$(play_area)")" ] &&
    [ "$(region "$1" "$(drawer)")" = "$(region before "$(drawer)")" ]
}
await after same_board || fail "the resumed game does not look as it was left"
# Long enough for a running clock to show a later second.
sleep 3
shot still
[ "$(region still "$(clock_area)")" = "$(region after "$(clock_area)")" ] || fail "the clock runs before the first move"
[ "$(region after "$(clock_area)")" != "$(region start "$(clock_area)")" ] || fail "the clock shows no time"
[ "$(region after "$(notice_area)")" != "$(region before "$(notice_area)")" ] || fail "the waiting game does not say so"
# Space: the clock goes on.
press space
ticking() { [ "$(region "$1" "$(clock_area)")" != "$(region still "$(clock_area)")" ]; }
await ticking ticking || fail "the clock did not go on after Space"
[ "$(region ticking "$(notice_area)")" = "$(region before "$(notice_area)")" ] || fail "the notice stays after Space"
menu alt+g x
wait_exit
[ -s "$saved" ] || fail "no saved game after the second close"
elapsed2=$(od -An -tu4 -j28 -N4 "$saved" | tr -d ' ')
[ "$elapsed2" -gt "$elapsed" ] || fail "the time did not go on from the saved time ($elapsed2 after $elapsed)"
echo "1 passed, 0 failed"
