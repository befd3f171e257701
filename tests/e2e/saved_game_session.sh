# Sourced after x_session.sh by the end-to-end scripts that stop the game
# and start it again on its saved game: its settings (no music, no sound, no
# finished-picture window), where the game is saved, screenshots and the
# places of the window that they compare.
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$work/config/Tolvenar"
printf '[General]\nSource%%20picture=0\nMusic=0\nSound=0\n' > "$work/config/Tolvenar/Quiltra.conf"
saved="$work/data/Tolvenar/Quiltra/unfinished-game.dat"

shot() { import -window root "$work/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
colour() { convert xc:"$1" -format '%[pixel:p{0,0}]' info:; }
green=$(colour 'rgb(0,128,64)')
yellow=$(colour 'rgb(255,255,0)')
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
  win=$(timeout "$limit" xdotool search --sync --onlyvisible --name '^Pelmora$' | head -n1) || fail "no main window"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
  drawer_x=$((wx + ww - 120))
  picture_x=$((wx + 100)) picture_y=$((wy + 150))
  open_x=$((wx + (ww - 120) * 3 / 4)) open_y=$((wy + wh * 3 / 4))
  # Without a window manager nobody gives the window the keyboard.
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
}
# The play area (below the tool bar, left of the drawer) and the drawer.
region() { convert "$work/$1.png" -crop "$2" +repage rgb:- | md5sum; }
play_area() { echo "$((ww - 130))x$((wh - 150))+$wx+$((wy + 130))"; }
# The top of the play area, where a waiting game says so.
notice_area() { echo "$((ww - 130))x60+$wx+$((wy + 65))"; }
drawer() { echo "110x$((wh - 90))+$drawer_x+$((wy + 70))"; }
clock_area() { echo "200x40+$((wx + 400))+$((wy + 20))"; }
wait_exit() {
  local end=$((SECONDS + limit))
  while kill -0 "$gamepid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  kill -0 "$gamepid" 2>/dev/null && fail "the game did not end"
  gamepid=
}
press() { xdotool windowfocus "$win" 2>/dev/null || true; xdotool key "$@"; }
# Opens a menu from the keyboard (menu alt+g x) and, once it is on the
# screen, takes the item of the second key.
menu() {
  local before end=$((SECONDS + limit))
  before=$(xdotool search --onlyvisible --pid "$gamepid" 2>/dev/null | sort)
  press "$1"
  until comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$gamepid" 2>/dev/null | sort) | grep -q .; do
    [ "$SECONDS" -lt "$end" ] || fail "the menu of $1 did not open"
    sleep 0.1
  done
  press "$2"
}
