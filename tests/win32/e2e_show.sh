#!/usr/bin/env bash
# The Windows program under Wine on a private X server (run inside
# tests/e2e/xvfb-session.sh --mode 1024x768@60 --mode 800x600@60):
#
#   e2e_show.sh VOSTREL_EXE SHOTS_DIR keys       dialog, Enter into the fullscreen show,
#                                                F1 to a window and back and to a window
#                                                again, Alt, one Escape ends it
#   e2e_show.sh VOSTREL_EXE SHOTS_DIR whole      Enter, and the show ends by itself
#   e2e_show.sh VOSTREL_EXE SHOTS_DIR minimised  the fullscreen show minimised: the
#                                                desktop's mode comes back at once,
#                                                and the show still ends with its music
#   e2e_show.sh VOSTREL_EXE SHOTS_DIR nocodec    no MP3 codec in the prefix: a message
#                                                box first, then the whole show, silent
#
# Each run starts Wine in a fresh prefix (wine-run). Every wait is for an event,
# with a deadline that only a hang reaches. Screenshots are left in SHOTS_DIR.
set -euo pipefail
exe=$1 shots=$2 what=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../harness/wait_lib.sh"
source "$here/../harness/x_window_lib.sh"
caption='Vostrel   -   By Brasmo    -   Presmund 3 - 2006'
mkdir -p "$shots"

fail() {
  echo "FAIL: $*" >&2
  import -window root "$shots/failed-$what.png" 2>/dev/null || true
  { xwininfo -root -tree; xprop -root; } > "$shots/failed-tree.txt" 2>&1 || true
  exit 1
}

current_mode() { xrandr 2>/dev/null | awk '/\*/ {print $1; exit}'; }

mode_is() { [ "$(current_mode)" = "$1" ]; }
window_named() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
running() { kill -0 "$pid" 2>/dev/null; }

# The screen changes within 30 s of a first screenshot: the show is drawing.
# (A frozen picture never changes; a slow machine only takes longer.)
frames_change() {
  import -window root "$shots/$1-a.png"
  local differing=0
  for _ in $(seq 60); do
    sleep 0.5
    import -window root "$shots/$1-b.png"
    differing=$(compare -metric AE "$shots/$1-a.png" "$shots/$1-b.png" null: 2>&1 || true)
    [ "${differing%% *}" -gt 100 ] && return 0
  done
  fail "$1: the frames do not change ($differing pixels differ)"
}

# One key press to whatever has the keyboard focus, as a person's would go,
# then up to 60 s for the command "${@:2}" to hold. No click or activation
# first: the show's window must have the focus by itself.
press_until() {
  local key=$1
  shift
  xdotool key "$key"
  wait_for 60 "$@"
}
ended() { ! kill -0 "$pid" 2>/dev/null; }

desktop=$(current_mode)
if [ "$what" = nocodec ]; then
  # As a Windows without its optional MP3 codec.
  export WINEDLLOVERRIDES="l3codeca.acm,winemp3.acm=d;mscoree,mshtml="
fi
"$here/wine-run" "$exe" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# A fresh prefix takes its time to start.
wait_for 240 window_named "$caption" || fail "no setup dialog"
dialog=$(xdotool search --onlyvisible --name "^$caption\$" | head -1)
read -r _ _ width height < <(client_geometry "$dialog")
echo "dialog: ${width}x${height}"
# The picture's size.
[ "$width" -eq 625 ] && [ "$height" -eq 500 ] || fail "dialog client area ${width}x$height, not 625x500"
import -window root "$shots/dialog.png"

xdotool windowactivate --sync "$dialog" key Return 2>/dev/null || xdotool key Return
if [ "$what" = nocodec ]; then
  wait_for 60 window_named Vostrel || fail "no word that the music cannot be played"
  import -window root "$shots/no-codec-box.png"
  box=$(xdotool search --onlyvisible --name '^Vostrel$' 2>/dev/null | tail -1 || true)
  [ -z "$box" ] || xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
fi
wait_for 60 mode_is 1024x768_60 || fail "Enter did not switch to 1024x768 (mode $(current_mode))"
wait_for 60 window_named 'Brasmo - vostrel' || fail "no show window"
shown=$SECONDS
frames_change fullscreen

case $what in
  keys)
    press_until F1 mode_is "$desktop" || fail "F1 left the display in $(current_mode)"
    wait_for 60 window_named 'Brasmo - vostrel' || fail "no show window after F1"
    frames_change windowed
    press_until F1 mode_is 1024x768_60 || fail "the second F1 did not switch back ($(current_mode))"
    frames_change fullscreen-again
    press_until F1 mode_is "$desktop" || fail "the third F1 left the display in $(current_mode)"
    frames_change windowed-again
    # Alt alone asks for the keyboard menu: the show goes on, and the first
    # Escape still ends it.
    xdotool key alt
    frames_change after-alt
    press_until Escape ended || fail "Escape did not end the show"
    ;;
  minimised)
    xdotool search --onlyvisible --name '^Brasmo - vostrel$' windowminimize
    wait_for 60 mode_is "$desktop" || fail "the minimised show kept the display in $(current_mode)"
    import -window root "$shots/minimised.png"
    # The music lasts 57.1 s; the show ends with it, seen or not.
    wait_for 180 ended || fail "the minimised show did not end with its music"
    ;;
  *)
    # The music lasts 57.1 s; the show ends with it. Without a codec it runs on
    # the silent clock for as long: ending early is the fault, not a fast machine.
    wait_for 180 ended || fail "the show did not end by itself"
    if [ "$what" = nocodec ] && [ $((SECONDS - shown)) -lt 45 ]; then
      fail "the show without its music ended after $((SECONDS - shown)) s, not with its length"
    fi
    ;;
esac

status=0
wait "$pid" || status=$?
trap - EXIT
[ "$status" -eq 0 ] || fail "exit code $status"
wait_for 10 mode_is "$desktop" || fail "the desktop mode was not restored ($(current_mode))"
echo "ok: $what"
