#!/usr/bin/env bash
# A display without OpenGL (the server runs without GLX). In a window: one
# "Error" box (the failed OpenGL window), no show window, exit code 0 once it
# is answered. Fullscreen: the switch, which needs an OpenGL window too, fails
# first with its own box, then the same; the desktop keeps its mode.
source "$(dirname "$0")/dialog_lib.sh"
desktop=$(screen_size)

# Answers every "Error" box until the program ends; prints how many there were.
# Each box is answered until it has gone before the next is looked for, so that
# a box on its way out is not counted twice.
answer_boxes() {
  local boxes=0 deadline=$((SECONDS + 60)) w
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -s "$workdir/status" ] && { echo "$boxes"; return 0; }
    w=$(xdotool search --onlyvisible --pid "$pid" --name '^Error$' 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then
      show_was_seen && fail "a show window appeared on a display without OpenGL"
      boxes=$((boxes + 1))
      press "$w" Return 2>/dev/null || true
      while viewable "$w"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "Error box $boxes stayed after Return"
        sleep 0.1
      done
    fi
    sleep 0.1
  done
  fail "the program did not end"
}

start_vostrel
w=$(dialog_window)
click_at "$w" $((184 + 7)) $((242 + 8))  # "Windowed"
press "$w" Return
boxes=$(answer_boxes)
[ "$boxes" = 1 ] || fail "windowed: $boxes Error boxes, want 1"
[ "$(cat "$workdir/status")" = 0 ] || fail "windowed: exit code $(cat "$workdir/status")"

start_vostrel
w=$(dialog_window)
press "$w" Return
boxes=$(answer_boxes)
[ "$boxes" = 2 ] || fail "fullscreen: $boxes Error boxes, want 2 (mode switch, then window)"
[ "$(cat "$workdir/status")" = 0 ] || fail "fullscreen: exit code $(cat "$workdir/status")"
[ "$(screen_size)" = "$desktop" ] || fail "screen left at $(screen_size), want $desktop"
echo "no OpenGL ok"
