#!/usr/bin/env bash
# End to end in a real X server with a custom grid of 40 x 30 stored and the
# 1000 x 800 board: Replay cuts 1,200 pieces into a drawer of columns, two of
# them are dragged out onto the play area, and Exit writes an unfinished game
# of format version 2 that records the custom level, that board and the
# 40 x 30 grid. The next start brings back the same play area and drawer,
# down to the drawer's last row, and writes the same pieces when it closes.
# Usage: many_pieces_e2e.sh path/to/quiltra
set -euo pipefail
game=$1
if ! command -v python3 >/dev/null; then
  echo "SKIP: python3 is not installed (scripts/setup.sh installs it)"
  exit 77
fi
. "$(dirname "$0")/x_session.sh"
start_xvfb 1280x800
. "$(dirname "$0")/saved_game_session.sh"
# Level 3 is the custom one.
printf 'Level=3\nUser%%20define%%20array%%20H=40\nUser%%20define%%20array%%20V=30\nBoard%%20size=2\n' \
  >> "$work/config/Tolvenar/Quiltra.conf"

# The saved game's header and numbers, its pieces per state, and a digest
# of its piece records (homes, states, places, turns and edges in stacking
# order); exits non-zero when the file is not whole.
read_saved() {
  python3 - "$1" <<'EOF'
import hashlib, struct, sys, zlib
data = open(sys.argv[1], "rb").read()
if data[:8] != b"QLTRSAVE" or len(data) < 24:
    sys.exit("not a saved game")
version, flags, size, crc = struct.unpack_from("<4I", data, 8)
body = data[24:]
if len(body) != size or zlib.crc32(body) != crc:
    sys.exit("body cut short or its checksum wrong")
(level, elapsed, board, box_w, box_h, scale, left, top,
 cols, rows, width, height, png) = struct.unpack_from("<2I6i5I", body, 0)
at = 52 + png
(count,) = struct.unpack_from("<I", body, at)
records = body[at + 4:]
if len(records) != count * 41:
    sys.exit("piece records cut short")
states = [records[k * 41 + 4] for k in range(count)]
print(f"version={version} level={level} board={board} box={box_w}x{box_h} grid={cols}x{rows} "
      f"pieces={count} fixed={states.count(0)} drawer={states.count(1)} loose={states.count(2)} "
      f"records={hashlib.md5(records).hexdigest()}")
EOF
}

# The drawer's vertical scroll bar: its thumb, and where dragging the thumb
# far below takes the drawer to its end.
bar_x() { echo $((wx + ww - 8)); }
to_drawer_end() {
  xdotool mousemove "$(bar_x)" $((wy + 75)) mousedown 1
  for i in 1 2 3 4; do
    xdotool mousemove "$(bar_x)" $((wy + 75 + i * (wh - 75) / 4))
    sleep 0.05
  done
  xdotool mousemove "$(bar_x)" $((wy + wh + 50))
  sleep 0.1
  xdotool mouseup 1
  xdotool mousemove $((wx + 5)) $((wy + wh - 5))
}

start_game
# Right of the 1000-pixel board, inside the play area: where the pieces go.
free_x=$((wx + 1060)) free_y=$((wy + 250))
start_shown() {
  [ "$(pixel "$1" "$picture_x" "$picture_y")" != "$green" ] &&
    [ "$(pixel "$1" "$free_x" "$free_y")" = "$green" ]
}
await start start_shown || fail "the start picture is not shown beside a free play area"

# Replay from the keyboard: Alt+G, R.
menu alt+g r

# A point well inside a piece near the top of the drawer: the pixel
# farthest from the drawer's yellow (and from black, which a piece's shadow
# and outline may be). A small piece's outline is mostly partly covered
# pixels that a press does not take, so a point only a few pixels inside
# the first piece's top may miss it.
find_piece() {
  px= py=
  read -r px py < <(convert "$work/$1.png" -crop "95x300+$((drawer_x + 3))+$((wy + 60))" +repage \
      -fill black -opaque yellow -fill white +opaque black -morphology Distance:-1 Euclidean:4 txt:- |
    awk -v x0=$((drawer_x + 3)) -v y0=$((wy + 60)) 'NR > 1 {
        split($1, a, /[,:]/); v = $2; gsub(/[()]/, "", v); split(v, c, ",")
        if (c[1] + 0 > best) { best = c[1] + 0; bx = a[1] + 0; by = a[2] + 0 }
      }
      END { if (best > 0) printf "%d %d\n", x0 + bx, y0 + by }') || true
  [ -n "${px:-}" ]
}
settled=0 last_sum=
cut() {
  [ "$(pixel "$1" "$picture_x" "$picture_y")" = "$green" ] || return 1
  local sum
  sum=$(region "$1" "$(drawer)")
  if [ "$sum" = "$last_sum" ]; then settled=$((settled + 1)); else settled=0 last_sum=$sum; fi
  [ "$settled" -ge 2 ] && find_piece "$1"
}
await replay cut || fail "the board was not cut into the drawer"
# Two columns of pieces: the drawer's left and right halves both hold some.
drawer_half() {
  convert "$work/replay.png" -crop "45x300+$1+$((wy + 70))" -fill black +opaque yellow -fill white -opaque yellow \
    -format '%[fx:mean]' info:
}
left=$(drawer_half "$drawer_x")
right=$(drawer_half $((drawer_x + 50)))
awk -v l="$left" -v r="$right" 'BEGIN { exit !(l < 0.9 && r < 0.9) }' ||
  fail "the drawer is not in two columns (yellow $left left, $right right)"

# Drags the drawer's first piece to ($1, $2) in small steps and drops it.
drag_out() {
  local tx=$1 ty=$2 i
  xdotool mousemove "$px" "$py" mousedown 1
  for i in $(seq 1 12); do
    xdotool mousemove $((px + (tx - px) * i / 12)) $((py + (ty - py) * i / 12))
    sleep 0.05
  done
  lifted() { [ "$(pixel "$1" "$tx" "$ty")" != "$green" ]; }
  await dragging lifted || { xdotool mouseup 1; fail "no lifted piece under the pointer"; }
  xdotool mouseup 1
  xdotool mousemove $((wx + 5)) $((wy + wh - 5))
  await dropped lifted || fail "the piece did not land on the play area"
}
drag_out "$free_x" "$free_y"
# The next first piece, once the drawer has closed the gap.
settled=0 last_sum=
await refilled cut || fail "the drawer did not settle after the first piece"
drag_out "$free_x" $((free_y + 150))
shot before
to_drawer_end
# Moved, and the same on two screenshots in a row: the scroll is done.
last_sum=
drawer_moved() {
  local sum previous=$last_sum
  sum=$(region "$1" "$(drawer)")
  last_sum=$sum
  [ "$sum" != "$(region before "$(drawer)")" ] && [ "$sum" = "$previous" ]
}
await before_end drawer_moved || fail "the drawer did not scroll"

# Alt+G X: Exit.
menu alt+g x
wait_exit
[ -s "$saved" ] || fail "no saved game after closing mid-game"
first=$(read_saved "$saved") || fail "the saved game is not whole: $first"
echo "saved: $first"
case $first in
  "version=2 level=3 board=2 box=1000x800 grid=40x30 pieces=1200 fixed=0 drawer=1198 loose=2 "*) ;;
  *) fail "the saved game does not record the 40 x 30 custom game on the 1000 x 800 board: $first" ;;
esac

# The next start: the same play area and drawer, then the same drawer's end.
start_game
same_board() {
  [ "$(region "$1" "$(play_area)")" = "$(region before "$(play_area)")" ] &&
    [ "$(region "$1" "$(drawer)")" = "$(region before "$(drawer)")" ]
}
await after same_board || fail "the resumed game does not look as it was left"
to_drawer_end
same_end() { [ "$(region "$1" "$(drawer)")" = "$(region before_end "$(drawer)")" ]; }
await after_end same_end || fail "the resumed drawer's end is not as it was left"
menu alt+g x
wait_exit
[ -s "$saved" ] || fail "no saved game after the second close"
second=$(read_saved "$saved") || fail "the saved game is not whole after resuming: $second"
[ "$second" = "$first" ] || fail "the resumed game was saved otherwise: $second"
echo "1 passed, 0 failed"
