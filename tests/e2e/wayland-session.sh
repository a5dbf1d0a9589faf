#!/usr/bin/env bash
# Runs a command inside a private weston compositor, for the tests under Wayland.
#
#   tests/e2e/wayland-session.sh [--timeout SECONDS] [--nested] [--] COMMAND [ARG]...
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
# the command's. Weston, XWayland and the Xvfb are stopped afterwards whatever
# happens, and the session fails when the command leaves a process running
# (tests/harness/session_lib.sh); --timeout stops everything after SECONDS, with a failure.
set -euo pipefail
source "$(dirname "$0")/../harness/session_lib.sh"

nested=0
timeout=""
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) timeout=$2; shift 2 ;;
    --nested) nested=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--nested] [--] COMMAND [ARG]..." >&2; exit 2; }

runtime=$(mktemp -d)
chmod 700 "$runtime"
trap 'session_end; rm -rf "$runtime"; exit "$session_code"' EXIT
trap 'exit 143' TERM INT HUP
trap 'exit 141' PIPE
session_begin "$timeout"

backend=(--backend=headless-backend.so --width=1280 --height=1024)
if [ "$nested" = 1 ]; then
  exec 3>"$runtime/display"
  session_helper Xvfb Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1
  xvfb_pid=$helper_pid
  exec 3>&-
  # As long as it takes: the deadline is the session's.
  until [ -s "$runtime/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$runtime/xvfb.log" >&2; exit 1; }
    sleep 0.05
  done
  export OUTER_DISPLAY=":$(head -1 "$runtime/display")"
  # Keys held until the program has drawn frames must not repeat.
  DISPLAY=$OUTER_DISPLAY xset r off
  backend=(--backend=x11-backend.so --width=1280 --height=1024)
fi

export XDG_RUNTIME_DIR=$runtime
export WESTON_LOG=$runtime/weston.log
socket=wayland-test
session_helper weston env DISPLAY="${OUTER_DISPLAY:-}" weston "${backend[@]}" --socket="$socket" \
  --xwayland --no-config --idle-time=0 --debug --log="$WESTON_LOG" >/dev/null 2>&1
weston_pid=$helper_pid
# Ready once its socket exists and XWayland's display is announced.
x_display=""
while :; do
  # (The log may not exist yet.)
  x_display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WESTON_LOG" 2>/dev/null | tail -1 || true)
  [ -S "$runtime/$socket" ] && [ -n "$x_display" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { cat "$WESTON_LOG" >&2; exit 1; }
  sleep 0.05
done
export WAYLAND_DISPLAY=$socket
export DISPLAY=$x_display

# In the background, so that a signal (the deadline) is handled at once.
session_run "$@"
exit "$status"
