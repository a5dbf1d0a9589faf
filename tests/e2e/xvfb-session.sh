#!/usr/bin/env bash
# Runs a command on a private X server with a window manager, for the tests of
# real windows.
#
#   tests/e2e/xvfb-session.sh [--timeout SECONDS] [--no-glx] [--mode WIDTHxHEIGHT@REFRESH]...
#                             [--] COMMAND [ARG]...
#
# Starts Xvfb on a free display (1280x1024, 24-bit colour, -noreset so that added
# modes survive clients disconnecting), runs openbox on it (minimise, restore,
# maximise and the close box need a window manager), adds every --mode to the
# screen's mode list with xrandr --newmode/--addmode (named WIDTHxHEIGHT_REFRESH,
# with a modeline whose refresh rate is exactly REFRESH Hz), then runs COMMAND
# with DISPLAY set and exits with its exit code. Keys do not repeat: a test that
# holds a key until the program has drawn frames must not type it twice.
# The server and the window manager are stopped afterwards whatever happens, and
# the session fails when the command leaves a process running (tests/harness/session_lib.sh);
# --timeout stops the command and everything else after SECONDS, with a failure.
# --no-glx starts the server without its GLX extension: a display on which no
# OpenGL window can be made.
#
# Example: tests/e2e/xvfb-session.sh --mode 640x480@60 --mode 800x600@75 -- build/app/vostrel
set -euo pipefail

source "$(dirname "$0")/../harness/session_lib.sh"

modes=()
server_options=()
timeout=""
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) timeout=$2; shift 2 ;;
    --mode) modes+=("$2"); shift 2 ;;
    --no-glx) server_options+=(-extension GLX); shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--no-glx] [--mode WxH@R]... [--] COMMAND [ARG]..." >&2; exit 2; }

workdir=$(mktemp -d)
trap 'session_end; rm -rf "$workdir"; exit "$session_code"' EXIT
trap 'exit 143' TERM INT HUP
trap 'exit 141' PIPE
session_begin "$timeout"

# -displayfd picks a free display number and reports it once the server accepts
# clients: waited for as long as it takes, the deadline is the session's.
exec 3>"$workdir/display"
session_helper Xvfb Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp "${server_options[@]}" \
  >"$workdir/xvfb.log" 2>&1
xvfb_pid=$helper_pid
exec 3>&-
until [ -s "$workdir/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(head -1 "$workdir/display")"
xset r off

session_helper openbox openbox >"$workdir/openbox.log" 2>&1
wm_pid=$helper_pid
# openbox announces itself on the root window before it has finished starting:
# a window mapped in that gap was never mapped at all (seen 1 to 2 times in 20
# on a busy machine, and once as a dialog that never appeared). So a probe
# window must be managed first; one whose map was lost is put up again.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  kill -0 "$wm_pid" 2>/dev/null || { cat "$workdir/openbox.log" >&2; exit 1; }
  sleep 0.05
done
probe_managed() {
  local w
  for w in $(xdotool search --name '^vostrel-session-probe$' 2>/dev/null); do
    xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state' && return 0
  done
  return 1
}
# Each probe gets longer than the one before (5 s, 10 s, ...): a slow machine
# is waited for, a lost map is replaced; 3 minutes in all, by the clock.
managed=0
deadline=$((SECONDS + 180))
for attempt in $(seq 20); do
  xmessage -name vostrel-session-probe -title vostrel-session-probe probe >/dev/null 2>&1 &
  probe=$!
  give_up=$((SECONDS + 5 * attempt))
  while [ "$SECONDS" -lt "$give_up" ] && [ "$SECONDS" -lt "$deadline" ]; do
    probe_managed && { managed=1; break; }
    sleep 0.1
  done
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null || true
  [ "$managed" = 1 ] && break
  [ "$SECONDS" -lt "$deadline" ] || break
  kill -0 "$wm_pid" 2>/dev/null || { cat "$workdir/openbox.log" >&2; exit 1; }
done
[ "$managed" = 1 ] || { echo "openbox managed no window" >&2; exit 1; }

for mode in "${modes[@]}"; do
  if ! [[ "$mode" =~ ^([0-9]+)x([0-9]+)@([0-9]+)$ ]]; then
    echo "bad mode '$mode' (want WIDTHxHEIGHT@REFRESH)" >&2
    exit 2
  fi
  width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]} refresh=${BASH_REMATCH[3]}
  # Totals in whole hundreds keep the pixel clock an exact number of Hz, so the
  # refresh rate (clock / (htotal * vtotal)) is exactly the one asked for.
  htotal=$(( (width + 199) / 100 * 100 ))
  vtotal=$(( (height + 99) / 100 * 100 ))
  clock_hz=$(( htotal * vtotal * refresh ))
  clock_mhz=$(printf '%d.%06d' $(( clock_hz / 1000000 )) $(( clock_hz % 1000000 )))
  name="${width}x${height}_${refresh}"
  xrandr --newmode "$name" "$clock_mhz" \
    "$width" $(( width + 16 )) $(( width + 48 )) "$htotal" \
    "$height" $(( height + 3 )) $(( height + 6 )) "$vtotal"
  xrandr --addmode screen "$name"
done

# In the background, so that a signal to this script (a test timeout) is handled
# at once and the cleanup runs, instead of waiting for the command to finish.
session_run "$@"
exit "$status"
