#!/usr/bin/env bash
# End to end on a screen scaled twice (QT_SCALE_FACTOR=2): the largest fixed
# board shows the picture at the screen's own pixels, and a whole Basic game
# played by mouse ends in the high-score dialogs.
# Usage: scaled_game_e2e.sh path/to/quiltra
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v python3 >/dev/null; then
  echo "SKIP: python3 is not installed (scripts/setup.sh installs it)"
  exit 77
fi
. "$(dirname "$0")/x_session.sh"
start_xvfb 3200x2000
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 SDL_AUDIODRIVER=dummy HOME="$work" XDG_CONFIG_HOME="$work/config"

python3 "$here/solve_scaled.py" --picture "$work/code.ppm"
convert "$work/code.ppm" "$work/code.png"
mkdir -p "$work/config/Tolvenar"
printf '[General]\nSource%%20picture=0\nMusic=0\nSound=0\nLevel=0\nBoard%%20size=2\nBitmap%%20file%%20name=%s\n' \
  "$work/code.png" > "$work/config/Tolvenar/Quiltra.conf"

"$game" >"$work/game.log" 2>&1 &
gamepid=$!
timeout "$limit" xdotool search --sync --onlyvisible --name '^Pelmora$' >/dev/null || fail "no main window"

python3 "$here/solve_scaled.py" "$work" "$gamepid" || fail "the game could not be played to its end"
dialog=$(timeout "$limit" xdotool search --sync --onlyvisible --name '^新的排行$' | head -n1) || fail "no high-score name dialog"
# The dialog takes the keyboard: the name, then Enter.
end=$((SECONDS + limit))
until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$dialog" ]; do
  [ "$SECONDS" -lt "$end" ] || fail "the high-score name dialog did not take the keyboard"
  sleep 0.1
done
xdotool type "Mei"
xdotool key Return
timeout "$limit" xdotool search --sync --onlyvisible --name '^分數排行榜$' >/dev/null || fail "no high-score table"
import -window root "$work/table.png"
echo "1 passed, 0 failed"
