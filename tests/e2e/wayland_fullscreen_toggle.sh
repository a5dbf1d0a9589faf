#!/usr/bin/env bash
# The program on SDL's own Wayland driver (or, given x11, on XWayland, which SDL
# picks by itself when DISPLAY is set), inside a weston that has a seat
# (wayland-session.sh --nested): the dialog runs on XWayland and is started with
# Enter; the show opens fullscreen in 1024x768, which weston's 1280x1024 output
# shows scaled (Wayland has no mode switch); F1 gives a window, F1 again
# fullscreen, Escape ends it with exit 0. Keys for the show are typed into
# weston's own window on the outer X server; what weston shows is read back
# from there: fullscreen the whole output is the show's black, windowed the
# desktop shows around the window.
# usage: wayland_fullscreen_toggle.sh VOSTREL [wayland|x11]
set -uo pipefail
vostrel=$1
driver=${2:-wayland}
work=$(mktemp -d)
pid=""
finish() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() { echo "FAIL: $*"; grep -v '^ALSA' "$work/stderr"; exit 1; }
eval "$("${VOSTREL_DIALOG_FACTS:?names the dialog_facts tool}")"  # DIALOG_TITLE, PRESET_MODE
SHOW_TITLE="Brasmo - vostrel"

weston_window=$(DISPLAY=$OUTER_DISPLAY xdotool search --classname weston | head -1)
[ -n "$weston_window" ] || fail "no weston window on $OUTER_DISPLAY"

swaps() {
  [ -s "$work/swaps" ] || { echo 0; return; }
  od -An -t u8 "$work/swaps" | tr -d ' '
}

# Holds a key in weston's window until the show has drawn two frames since (or
# ended): the show polls its keys once a frame.
press() {
  local before
  before=$(swaps)
  DISPLAY=$OUTER_DISPLAY xdotool keydown "$1"
  for _ in $(seq 3000); do
    [ "$(swaps)" -ge $((before + 2)) ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
  done
  DISPLAY=$OUTER_DISPLAY xdotool keyup "$1"
}
# Mean brightness (0 to 1) of what weston shows.
output_mean() {
  import -display "$OUTER_DISPLAY" -window "$weston_window" "$work/$1.png"
  convert "$work/$1.png" -colorspace Gray -format '%[fx:mean]' info:
}

VOSTREL_TEST_SWAP_FILE="$work/swaps" LD_PRELOAD="${SWAP_COUNTER:-}" SDL_VIDEODRIVER=$driver "$vostrel" \
  2>"$work/stderr" &
pid=$!
dialog=""
for _ in $(seq 1200); do
  dialog=$(xdotool search --onlyvisible --pid "$pid" --name "^${DIALOG_TITLE}\$" 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "no dialog on XWayland"
xdotool windowfocus --sync "$dialog" key Return

# The show has started once it draws.
for _ in $(seq 2400); do
  [ "$(swaps)" -ge 3 ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before the show"
  sleep 0.05
done
[ "$(swaps)" -ge 3 ] || fail "no frames of the show"
# Weston's window takes the outer X server's focus once (focusing it again
# makes weston drop its keyboard focus), and a click on the show hands it
# weston's keyboard focus for certain (the dialog on XWayland had it last).
DISPLAY=$OUTER_DISPLAY xdotool windowfocus --sync "$weston_window"
DISPLAY=$OUTER_DISPLAY xdotool mousemove --window "$weston_window" 640 512 click 1
# Waits up to $3 seconds for weston's output to show state $2 (dark: the
# fullscreen show covers it; light: the desktop shows around a window); prints
# the last brightness, exit code 1 if the state did not come.
await_output() {  # NAME dark|light SECONDS
  local mean
  for _ in $(seq $(($3 * 2))); do
    mean=$(output_mean "$1")
    # (A show that has ended leaves the desktop light too.)
    kill -0 "$pid" 2>/dev/null || fail "the program ended during the toggles"
    if [ "$2" = light ]; then awk "BEGIN { exit !($mean > 0.1) }" && { echo "$mean"; return 0; }
    else awk "BEGIN { exit !($mean < 0.05) }" && { echo "$mean"; return 0; }; fi
    sleep 0.5
  done
  echo "$mean"
  return 1
}
fullscreen=$(await_output fullscreen dark 120) || true
# F1 until weston shows the other state, a few tries at most: weston may hand
# the press and the release over together when the machine is busy, and the
# show, which reads its keys once a frame, then sees neither (as it would on X11).
toggle_until() {  # NAME: dark|light
  local mean
  for _ in 1 2 3; do
    press F1
    mean=$(await_output "$1" "$2" 20) && break
  done
  echo "$mean"
}
windowed=$(toggle_until windowed light)
again=$(toggle_until fullscreen-again dark)
echo "mean brightness of weston's output: fullscreen $fullscreen, windowed $windowed, fullscreen again $again"
kill -0 "$pid" 2>/dev/null || fail "the program ended during the toggles"
[ -n "${SCREENSHOT_DIR:-}" ] && cp "$work"/*.png "$SCREENSHOT_DIR"/
awk "BEGIN { exit !($fullscreen < 0.05 && $again < 0.05) }" ||
  fail "fullscreen does not cover weston's output"
awk "BEGIN { exit !($windowed > 0.1) }" || fail "F1 gave no window on the desktop"
on_xwayland=no
xdotool search --name "^${SHOW_TITLE}\$" >/dev/null 2>&1 && on_xwayland=yes
echo "SDL driver $driver, show window on XWayland: $on_xwayland"
[ "$on_xwayland" = "$([ "$driver" = x11 ] && echo yes || echo no)" ] || fail "the show ran on the wrong display"

status=""
for _ in 1 2 3; do  # a lost press again, as with F1
  press Escape
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; status=$?; break 2; }
    sleep 0.1
  done
done
pid_done=$pid
pid=""
[ -n "$status" ] || { kill -9 "$pid_done"; fail "Escape did not end the show"; }
echo "exit $status"
[ "$status" -eq 0 ] || fail "exit code $status"
grep -q "Mode Switch Failed" "$work/stderr" && fail "the mode switch was refused"
exit 0
