#!/usr/bin/env bash
# The Windows program under Wine on a private X server (run inside
# tests/e2e/xvfb-session.sh --mode 1024x768@60 --mode 800x600@60):
#
#   e2e_show.sh VOSTREL_EXE SHOTS_DIR keys    dialog, Enter into the fullscreen show,
#                                             F1 to a window and back, Escape
#   e2e_show.sh VOSTREL_EXE SHOTS_DIR whole   Enter, and the show ends by itself
#
# Each run starts Wine in a fresh prefix (wine-run). Screenshots are left in SHOTS_DIR.
set -euo pipefail
exe=$1 shots=$2 what=$3
here=$(cd "$(dirname "$0")" && pwd)
caption='Vostrel   -   By Brasmo    -   Presmund 3 - 2006'
mkdir -p "$shots"

fail() {
  echo "FAIL: $*" >&2
  import -window root "$shots/failed-$what.png" 2>/dev/null || true
  exit 1
}

current_mode() { xrandr 2>/dev/null | awk '/\*/ {print $1; exit}'; }

# Waits up to $1 seconds for the command "${@:2}" to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

mode_is() { [ "$(current_mode)" = "$1" ]; }
window_named() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
running() { kill -0 "$pid" 2>/dev/null; }

# Two screenshots a second apart differ: the show is drawing.
frames_change() {
  import -window root "$shots/$1-a.png"
  sleep 1
  import -window root "$shots/$1-b.png"
  local differing
  differing=$(compare -metric AE "$shots/$1-a.png" "$shots/$1-b.png" null: 2>&1 || true)
  [ "${differing%% *}" -gt 100 ] || fail "$1: the frames do not change ($differing pixels differ)"
}

# Under Wine with openbox a window made again after F1 does not always get the
# keyboard focus by itself; a click into it gives it, as it would a user.
click_show() {
  local show
  show=$(xdotool search --onlyvisible --name '^Brasmo - vostrel$' | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$show")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  xdotool windowactivate --sync "$show" 2>/dev/null || true
  sleep 1
}

# Presses a key in the show until the command "${@:2}" holds (3 tries, 15 s
# each): a press that Wine delivered to no window is pressed again.
press_until() {
  local key=$1
  shift
  for _ in 1 2 3; do
    click_show
    xdotool key "$key"
    wait_for 15 "$@" && return 0
  done
  return 1
}

desktop=$(current_mode)
"$here/wine-run" "$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# A fresh prefix takes its time to start.
wait_for 120 window_named "$caption" || fail "no setup dialog"
dialog=$(xdotool search --onlyvisible --name "^$caption\$" | head -1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
echo "dialog: ${WIDTH}x${HEIGHT}"
# The picture's size.
[ "$WIDTH" -eq 625 ] && [ "$HEIGHT" -eq 500 ] || fail "dialog client area ${WIDTH}x$HEIGHT, not 625x500"
sleep 1
import -window root "$shots/dialog.png"

xdotool windowactivate --sync "$dialog" key Return 2>/dev/null || xdotool key Return
wait_for 60 mode_is 1024x768_60 || fail "Enter did not switch to 1024x768 (mode $(current_mode))"
wait_for 30 window_named 'Brasmo - vostrel' || fail "no show window"
sleep 3
frames_change fullscreen

if [ "$what" = keys ]; then
  press_until F1 mode_is "$desktop" || fail "F1 left the display in $(current_mode)"
  wait_for 30 window_named 'Brasmo - vostrel' || fail "no show window after F1"
  sleep 2
  frames_change windowed
  press_until F1 mode_is 1024x768_60 || fail "the second F1 did not switch back ($(current_mode))"
  sleep 2
  frames_change fullscreen-again
  press_until Escape bash -c "! kill -0 $pid 2>/dev/null" || fail "Escape did not end the show"
else
  # The music lasts 57.1 s; the show ends with it.
  wait_for 150 bash -c "! kill -0 $pid 2>/dev/null" || fail "the show did not end by itself"
fi

status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "exit code $status"
wait_for 10 mode_is "$desktop" || fail "the desktop mode was not restored ($(current_mode))"
echo "ok: $what"
