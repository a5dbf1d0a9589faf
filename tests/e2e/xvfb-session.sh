#!/usr/bin/env bash
# Runs a command on a private X server with a window manager, for the tests of
# real windows.
#
#   tests/e2e/xvfb-session.sh [--no-glx] [--mode WIDTHxHEIGHT@REFRESH]... [--] COMMAND [ARG]...
#
# Starts Xvfb on a free display (1280x1024, 24-bit colour, -noreset so that added
# modes survive clients disconnecting), runs openbox on it (minimise, restore,
# maximise and the close box need a window manager), adds every --mode to the
# screen's mode list with xrandr --newmode/--addmode (named WIDTHxHEIGHT_REFRESH,
# with a modeline whose refresh rate is exactly REFRESH Hz), then runs COMMAND
# with DISPLAY set and exits with its exit code. The server and the window
# manager are stopped afterwards whatever happens. --no-glx starts the server
# without its GLX extension: a display on which no OpenGL window can be made.
#
# Example: tests/e2e/xvfb-session.sh --mode 640x480@60 --mode 800x600@75 -- build/app/vostrel
set -euo pipefail

modes=()
server_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --mode) modes+=("$2"); shift 2 ;;
    --no-glx) server_options+=(-extension GLX); shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--no-glx] [--mode WxH@R]... [--] COMMAND [ARG]..." >&2; exit 2; }

workdir=$(mktemp -d)
xvfb_pid=""
wm_pid=""
command_pid=""
cleanup() {
  [ -n "$command_pid" ] && kill "$command_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# -displayfd picks a free display number and reports it once the server accepts clients.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp "${server_options[@]}" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$workdir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$workdir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -1 "$workdir/display")"

openbox >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
# openbox announces itself on the root window once it manages the screen.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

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
"$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=""
exit "$status"
