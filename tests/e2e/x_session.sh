# Sourced by the end-to-end scripts that drive the game in an X server: a
# work folder that goes at exit (its screenshots copied to $E2E_KEEP first
# when that is set, or after a failure to a folder beside the run), fail, the
# time limit, and a private X server.

work=$(mktemp -d)
# end_process PID: asks it to end and waits until it has; the game saves its
# settings and game into the work folder as it ends, so the folder can only
# go once it is gone. One that hangs is killed after ten seconds.
end_process() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  [ -n "${gamepid:-}" ] && end_process "$gamepid"
  [ -n "${xvfbpid:-}" ] && end_process "$xvfbpid"
  [ -n "${E2E_KEEP:-}" ] && cp "$work"/*.png "$E2E_KEEP"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  # What the game showed stays for a look, a failure on a busy machine too.
  if [ -z "${E2E_KEEP:-}" ]; then
    E2E_KEEP=$PWD/$(basename "$0" .sh)-failed
    rm -rf "$E2E_KEEP" && mkdir -p "$E2E_KEEP" && echo "screenshots kept in $E2E_KEEP"
  fi
  exit 1
}
limit=${E2E_LIMIT:-60} # seconds for any one thing to show up

# start_xvfb WIDTHxHEIGHT: a private X server on the first free display,
# which DISPLAY then names; the game is kept off any Wayland session.
start_xvfb() {
  exec 5> "$work/display"
  Xvfb -displayfd 5 -noreset -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  xvfbpid=$!
  ready=$((SECONDS + limit))
  until [ -s "$work/display" ] || [ "$SECONDS" -ge "$ready" ]; do sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  exec 5>&-
  export DISPLAY=:$(head -n1 "$work/display")
  unset WAYLAND_DISPLAY
}
