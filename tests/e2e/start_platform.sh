#!/usr/bin/env bash
# The game starts on whichever window system can work, with no
# QT_QPA_PLATFORM set:
#  1. in a Wayland session (XDG_SESSION_TYPE, WAYLAND_DISPLAY) with an X
#     display too, but without Qt's Wayland plugin: on X;
#  2. with its X display gone and a Wayland compositor: on Wayland;
#  3. with an X display, but without Qt's X plugin: on Wayland;
# and where no window system can work, it says so and ends with status 1:
#  4. with neither an X nor a Wayland display named;
#  5. with a named X display that is gone and no Wayland display.
# A missing plugin is made by a copy of the game whose qt.conf points at a
# plugin folder that holds only some of the window-system plugins; first
# the copy is shown to fail when told to use a plugin it lacks, so that the
# cases prove something.
# Usage: start_platform.sh path/to/quiltra qt-plugin-folder
set -uo pipefail
game=$1
plugins=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
limit=${E2E_LIMIT:-60} # seconds for the game to show its window
ulimit -c 0

for tool in Xvfb xdotool weston; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh --test installs it)"
done
for plugin in libqxcb.so libqwayland-generic.so; do
  [ -e "$plugins/platforms/$plugin" ] || skip "Qt's $plugin is not in $plugins/platforms (qt6-qpa-plugins, qt6-wayland)"
done

unset QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH QT_PLUGIN_PATH WAYLAND_DEBUG
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config
mkdir -p "$XDG_CONFIG_HOME/Tolvenar"
printf '[General]\nSource%%20picture=0\nMusic=0\nSound=0\n' > "$XDG_CONFIG_HOME/Tolvenar/Quiltra.conf"

# A private X server and a headless Wayland compositor.
exec 5> "$work/display"
Xvfb -displayfd 5 -noreset -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
ready=$((SECONDS + limit))
until [ -s "$work/display" ] || [ "$SECONDS" -ge "$ready" ]; do sleep 0.1; done
exec 5>&-
[ -s "$work/display" ] || fail "Xvfb did not start"
xdisplay=:$(head -n1 "$work/display")
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=quiltra-test --width=1280 --height=800 --idle-time=0 \
  >"$work/weston.log" 2>&1 &
pids+=($!)
ready=$((SECONDS + limit))
until [ -S "$XDG_RUNTIME_DIR/quiltra-test" ] || [ "$SECONDS" -ge "$ready" ]; do sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/quiltra-test" ] || { cat "$work/weston.log"; fail "weston did not start"; }

# A copy of the game beside its own files, whose Qt finds only the given
# window-system plugins; every other kind of plugin stays available.
copy_with_only() {
  local dir=$work/$1 name
  shift
  mkdir -p "$dir/bin" "$dir/plugins/platforms"
  cp "$game" "$dir/bin/quiltra"
  cp "$(dirname "$game")"/*.bmp "$(dirname "$game")"/*.wav "$(dirname "$game")"/*.mid "$dir/bin/" 2>/dev/null
  for sub in "$plugins"/*/; do
    name=$(basename "$sub")
    [ "$name" = platforms ] || ln -s "$sub" "$dir/plugins/$name"
  done
  for name in "$@"; do ln -s "$plugins/platforms/$name" "$dir/plugins/platforms/$name"; done
  printf '[Paths]\nPlugins=%s\n' "$dir/plugins" > "$dir/bin/qt.conf"
  echo "$dir/bin/quiltra"
}
only_xcb=$(copy_with_only only-xcb libqxcb.so)
only_wayland=$(copy_with_only only-wayland libqwayland-generic.so libqwayland-egl.so)

# Starts a game in the background with the given environment changes.
start() {
  local log=$1
  shift
  env "$@" >"$log" 2>&1 &
  gamepid=$!
  pids+=("$gamepid")
}
stop() { kill "$gamepid" 2>/dev/null; wait "$gamepid" 2>/dev/null; }

# Waits for the main window on the X server.
on_x() {
  DISPLAY=$xdisplay timeout "$limit" xdotool search --sync --onlyvisible --name '^Pelmora$' >/dev/null
}
# Waits for the main window's title to go to the compositor, in the
# protocol log of libwayland.
on_wayland() {
  local log=$1 end=$((SECONDS + limit))
  until grep -qs 'xdg_toplevel@[0-9]*\.set_title("Pelmora")' "$log"; do
    kill -0 "$gamepid" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}
check_alive() { kill -0 "$gamepid" 2>/dev/null || { cat "$1"; fail "$2: the game ended"; }; }

# The copies really lack the other plugin.
for copy in "$only_xcb:wayland" "$only_wayland:xcb"; do
  # (Qt aborts; the subshell keeps bash's notice of that off the output.)
  (env QT_QPA_PLATFORM="${copy##*:}" DISPLAY="$xdisplay" WAYLAND_DISPLAY=quiltra-test \
    timeout "$limit" "${copy%:*}" >"$work/control.log" 2>&1; echo $? >"$work/control.status") 2>/dev/null
  if [ "$(cat "$work/control.status")" = 0 ]; then
    fail "the copy in ${copy%/bin/*} started on ${copy##*:}, which it should lack"
  fi
  grep -q 'Could not find the Qt platform plugin' "$work/control.log" ||
    { cat "$work/control.log"; fail "the copy failed on ${copy##*:} for another reason"; }
done

# 1. A Wayland session with XWayland, the Wayland plugin missing: X.
start "$work/case1.log" DISPLAY="$xdisplay" WAYLAND_DISPLAY=quiltra-test XDG_SESSION_TYPE=wayland "$only_xcb"
on_x || { cat "$work/case1.log"; fail "1: no window on X without the Wayland plugin"; }
check_alive "$work/case1.log" 1
stop
echo "ok 1: on X without the Wayland plugin"

# 2. The X display named is gone: Wayland.
start "$work/case2.log" DISPLAY=:99$$ WAYLAND_DISPLAY=quiltra-test XDG_SESSION_TYPE=x11 WAYLAND_DEBUG=client "$game"
on_wayland "$work/case2.log" || { tail -n 40 "$work/case2.log"; fail "2: no window on Wayland with the X display gone"; }
check_alive "$work/case2.log" 2
stop
echo "ok 2: on Wayland with the X display gone"

# 3. An X display, the X plugin missing: Wayland.
start "$work/case3.log" DISPLAY="$xdisplay" WAYLAND_DISPLAY=quiltra-test WAYLAND_DEBUG=client "$only_wayland"
on_wayland "$work/case3.log" || { tail -n 40 "$work/case3.log"; fail "3: no window on Wayland without the X plugin"; }
check_alive "$work/case3.log" 3
stop
echo "ok 3: on Wayland without the X plugin"

# 4 and 5. No display to open: a plain message in Chinese and English and
# status 1, not Qt's abort.
no_display() {
  local log=$1 status
  shift
  (env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM "$@" timeout "$limit" "$game" >"$log" 2>&1
    echo $? >"$log.status") 2>/dev/null
  status=$(cat "$log.status")
  [ "$status" = 1 ] || { cat "$log"; return 1; }
  grep -q '找不到桌面顯示' "$log" && grep -q 'no desktop display found' "$log" || { cat "$log"; return 1; }
  ! grep -q 'Reinstalling the application' "$log" || { cat "$log"; return 1; }
}
no_display "$work/case4.log" -u DISPLAY || fail "4: no plain message and status 1 without any display"
echo "ok 4: a plain message and status 1 without any display"
no_display "$work/case5.log" DISPLAY=:99$$ || fail "5: no plain message and status 1 with the X display gone"
echo "ok 5: a plain message and status 1 with the X display gone and no Wayland"
