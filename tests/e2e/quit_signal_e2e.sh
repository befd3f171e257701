#!/usr/bin/env bash
# End to end in a real X server: the end of the session saves as a close
# does. A game is cut and two pieces are dragged onto the play area; SIGTERM
# ends the game by itself, and the next start shows the same play area and
# drawer with the clock at the saved time. Then, with the clock running
# again and the About box open, SIGHUP does the same, and the saved time has
# grown. Last, with settings that cannot be written, SIGTERM still ends the
# game by itself: the failure is told on the standard error output, not in a
# box that nobody may be there to answer.
# Usage: quit_signal_e2e.sh path/to/quiltra
set -euo pipefail
game=$1
. "$(dirname "$0")/x_session.sh"
start_xvfb 1280x800
. "$(dirname "$0")/saved_game_session.sh"
# Sends a signal and waits for the game to end by itself, with status 0.
signal_and_wait() {
  local status=0 end=$((SECONDS + limit))
  kill -"$1" "$gamepid"
  while kill -0 "$gamepid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  kill -0 "$gamepid" 2>/dev/null && fail "the game did not end after SIG$1"
  wait "$gamepid" || status=$?
  gamepid=
  [ "$status" = 0 ] || { cat "$work/game.log"; fail "the game ended with status $status after SIG$1"; }
}
saved_time() { od -An -tu4 -j28 -N4 "$saved" | tr -d ' '; }
# The middle of a piece in the drawer.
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
settled=0 last_sum=
drawer_settled() {
  local sum
  sum=$(region "$1" "$(drawer)")
  if [ "$sum" = "$last_sum" ]; then settled=$((settled + 1)); else settled=0 last_sum=$sum; fi
  [ "$settled" -ge 2 ] && find_piece "$1"
}
# Drags a piece from the drawer to (tx, ty) on the play area.
drag_to() {
  local tx=$1 ty=$2 i
  settled=0 last_sum=
  await "drawer$tx" drawer_settled || fail "no piece in the drawer"
  xdotool mousemove "$px" "$py" mousedown 1
  for i in $(seq 1 12); do
    xdotool mousemove $((px + (tx - px) * i / 12)) $((py + (ty - py) * i / 12))
    sleep 0.05
  done
  on_target() { [ "$(pixel "$1" "$tx" "$ty")" != "$green" ]; }
  await "lifted$tx" on_target || { xdotool mouseup 1; fail "no lifted piece under the pointer"; }
  xdotool mouseup 1
  xdotool mousemove $((wx + 5)) $((wy + wh - 5))
  await "dropped$tx" on_target || fail "the piece did not land on the play area"
}

start_game
start_shown() { [ "$(pixel "$1" "$picture_x" "$picture_y")" != "$green" ]; }
await start start_shown || fail "the start picture is not shown"
menu alt+g r
cut() { [ "$(pixel "$1" "$picture_x" "$picture_y")" = "$green" ]; }
await replay cut || fail "the board was not cut into the drawer"
drag_to "$open_x" $((open_y - 200))
drag_to $((open_x - 200)) $((open_y - 200))
# Let the clock run past a few seconds.
sleep 3
shot before
# Play is saved every half minute too: what is there after the signal is
# the signal's.
rm -f "$saved"
signal_and_wait TERM
[ -s "$saved" ] || fail "no saved game after SIGTERM"
elapsed=$(saved_time)
[ "$elapsed" -ge 3000 ] || fail "saved time $elapsed ms after SIGTERM, expected at least 3 s"
echo "ok: SIGTERM saved the game ($elapsed ms)"

# The next start: the same play area and drawer, the clock at the saved time.
start_game
same_board() {
  [ "$(region "$1" "$(play_area)")" = "$(region before "$(play_area)")" ] &&
    [ "$(region "$1" "$(drawer)")" = "$(region before "$(drawer)")" ]
}
await after same_board || fail "the game saved at SIGTERM does not come back as it was left"
echo "ok: the game saved at SIGTERM resumed"

# Space: the clock goes on; then SIGHUP while the About box is open. Until
# then the clock stands: the same on two screenshots in a row.
last_clock=
clock_shown() {
  local clock
  clock=$(region "$1" "$(clock_area)")
  [ "$clock" = "$last_clock" ] || { last_clock=$clock; return 1; }
}
await still clock_shown || fail "the clock of the resumed game does not stand still"
press space
ticking() { [ "$(region "$1" "$(clock_area)")" != "$(region still "$(clock_area)")" ]; }
await ticking ticking || fail "the clock did not go on after Space"
menu alt+h a
timeout "$limit" xdotool search --sync --onlyvisible --name '^關於' >/dev/null || fail "the About box did not open"
rm -f "$saved"
signal_and_wait HUP
[ -s "$saved" ] || fail "no saved game after SIGHUP"
elapsed2=$(saved_time)
[ "$elapsed2" -gt "$elapsed" ] || fail "the time saved at SIGHUP did not grow ($elapsed2 after $elapsed)"
echo "ok: SIGHUP with a dialog open saved the game ($elapsed2 ms)"

# Settings that cannot be written: their folder lies under a plain file.
: > "$work/blocker"
XDG_CONFIG_HOME="$work/blocker/config" start_game
: > "$work/game.log"
sleep 1
signal_and_wait TERM
grep -q "the settings could not be saved" "$work/game.log" || { cat "$work/game.log"; fail "the failed save was not told on the standard error output"; }
echo "ok: SIGTERM with settings that cannot be written ended the game and said why"
echo "4 passed, 0 failed"
