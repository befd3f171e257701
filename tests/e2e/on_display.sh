#!/usr/bin/env bash
# Runs a QtTest program on a window system of its own, started here and
# stopped afterwards, so that ctest needs no service running: a private X
# server (xcb) or a headless Wayland compositor (wayland). Where the server
# is not installed, or Qt's plugin for it does not start (Qt then falls back
# to offscreen), the program skips with the reason, and ctest hears of the
# skip as exit code 77.
# Usage: on_display.sh xcb|wayland program [arguments]
set -uo pipefail
system=$1
shift
work=$(mktemp -d)
serverpid=
wmpid=
cleanup() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null && wait "$wmpid" 2>/dev/null
  [ -n "$serverpid" ] && kill "$serverpid" 2>/dev/null && wait "$serverpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A sanitizer build reports what the window-system libraries keep to the
# end as leaks; full stacks let the suppressions find their library.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}fast_unwind_on_malloc=0:suppressions=$(dirname "$0")/window_systems.supp"
# libxkbcommon-x11 hands strndup a length longer than its buffer when Qt
# reads the keymap; strict string checks read the whole length and stop the
# run before any of our code. The later option wins.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0:strict_string_checks=0"
export QUILTRA_TEST_PLATFORM=$system
export QT_QPA_PLATFORM="$system;offscreen"
unset QUILTRA_TEST_SKIP
case $system in
  xcb)
    unset WAYLAND_DISPLAY
    if ! command -v Xvfb >/dev/null; then
      export QUILTRA_TEST_SKIP="Xvfb is not installed (scripts/setup.sh --test installs xvfb)"
    else
      exec 5> "$work/display"
      Xvfb -displayfd 5 -noreset -screen 0 1600x1000x24 -nolisten tcp >"$work/server.log" 2>&1 &
      serverpid=$!
      ready=$((SECONDS + 60))
      until [ -s "$work/display" ] || [ "$SECONDS" -ge "$ready" ]; do sleep 0.1; done
      exec 5>&-
      [ -s "$work/display" ] || { cat "$work/server.log"; fail "Xvfb did not start"; }
      export DISPLAY=:$(head -n1 "$work/display")
      # A window manager when asked for one: minimizing and maximizing then
      # go through it as on a desktop.
      if [ -n "${QUILTRA_TEST_WM:-}" ]; then
        command -v "$QUILTRA_TEST_WM" >/dev/null || { echo "SKIP: $QUILTRA_TEST_WM is not installed"; exit 77; }
        "$QUILTRA_TEST_WM" >"$work/wm.log" 2>&1 &
        wmpid=$!
        for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
      fi
    fi
    ;;
  wayland)
    unset DISPLAY
    if ! command -v weston >/dev/null; then
      export QUILTRA_TEST_SKIP="weston is not installed (scripts/setup.sh --test installs weston)"
    else
      export XDG_RUNTIME_DIR=$work/runtime
      mkdir -m 700 "$XDG_RUNTIME_DIR"
      # Drawing with pixman, as a desktop compositor would, rather than not at all.
      weston --backend=headless-backend.so --use-pixman --socket=quiltra-test --width=1600 --height=1000 --idle-time=0 \
        >"$work/server.log" 2>&1 &
      serverpid=$!
      ready=$((SECONDS + 60))
      until [ -S "$XDG_RUNTIME_DIR/quiltra-test" ] || [ "$SECONDS" -ge "$ready" ]; do sleep 0.1; done
      [ -S "$XDG_RUNTIME_DIR/quiltra-test" ] || { cat "$work/server.log"; fail "weston did not start"; }
      export WAYLAND_DISPLAY=quiltra-test
    fi
    ;;
  *)
    fail "unknown window system $system"
    ;;
esac

"$@" 2>&1 | tee "$work/test.log"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -q '^SKIP   : [A-Za-z_]*::initTestCase()' "$work/test.log"; then
  exit 77
fi
exit "$status"
