#!/usr/bin/env bash
# Runs a command inside a private weston compositor, for the tests under Wayland.
#
#   tests/e2e/wayland-session.sh [--nested] [--] COMMAND [ARG]...
#
# Weston's output is 1280x1024. By default it runs with its headless backend
# (no input devices at all: it offers no wl_seat). With --nested it runs with
# its X11 backend in a window on a private Xvfb instead, which gives it a seat:
# keys typed into its window (xdotool on $OUTER_DISPLAY) reach the focused
# Wayland client.
# Either way weston starts XWayland on demand (--xwayland) and is run with
# --debug so that weston-screenshooter may take pictures.
#
# COMMAND runs with XDG_RUNTIME_DIR (a private folder), WAYLAND_DISPLAY and
# DISPLAY (XWayland's) set, and WESTON_LOG naming weston's log; the exit code is
# the command's. Weston, XWayland and the Xvfb are stopped afterwards.
set -euo pipefail

nested=0
while [ $# -gt 0 ]; do
  case "$1" in
    --nested) nested=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--nested] [--] COMMAND [ARG]..." >&2; exit 2; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=""
xvfb_pid=""
cleanup() {
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

backend=(--backend=headless-backend.so --width=1280 --height=1024)
if [ "$nested" = 1 ]; then
  exec 3>"$runtime/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$runtime/display" ] && break
    sleep 0.05
  done
  [ -s "$runtime/display" ] || { cat "$runtime/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  export OUTER_DISPLAY=":$(head -1 "$runtime/display")"
  backend=(--backend=x11-backend.so --width=1280 --height=1024)
fi

export XDG_RUNTIME_DIR=$runtime
export WESTON_LOG=$runtime/weston.log
socket=wayland-test
DISPLAY=${OUTER_DISPLAY:-} weston "${backend[@]}" --socket="$socket" --xwayland --no-config \
  --idle-time=0 --debug --log="$WESTON_LOG" >/dev/null 2>&1 &
weston_pid=$!
# Ready once its socket exists and XWayland's display is announced.
x_display=""
for _ in $(seq 200); do
  # (The log may not exist yet.)
  x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WESTON_LOG" 2>/dev/null | tail -1 || true)
  [ -S "$runtime/$socket" ] && [ -n "$x_display" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { cat "$WESTON_LOG" >&2; exit 1; }
  sleep 0.05
done
[ -S "$runtime/$socket" ] && [ -n "$x_display" ] || { cat "$WESTON_LOG" >&2; echo "weston did not start" >&2; exit 1; }
export WAYLAND_DISPLAY=$socket
export DISPLAY=$x_display

set +e
"$@"
status=$?
set -e
exit "$status"
