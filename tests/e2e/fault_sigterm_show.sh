#!/usr/bin/env bash
# SIGTERM during the fullscreen show: the program leaves in order, with
# exit code 0, the desktop's mode back and the cursor (hidden over the show)
# visible again. usage: fault_sigterm_show.sh VOSTREL CURSOR-SHOWN
source "$(dirname "$0")/dialog_lib.sh"
cursor_shown=$2
desktop=$(screen_size)
start_vostrel
w=$(dialog_window)
press "$w" Return
show=$(window_titled "$SHOW_TITLE") || fail "no show window"
await_screen_size 1024x768 || fail "screen is $(screen_size) during the show"
await_frames 2
xdotool mousemove --sync 300 200
[ "$("$cursor_shown")" = hidden ] || fail "the cursor shows over the fullscreen show"

kill -TERM "$pid"
sent=$(date +%s%N)
status=$(exit_code)
elapsed_ms=$(( ($(date +%s%N) - sent) / 1000000 ))
[ "$status" = 0 ] || fail "exit code $status after SIGTERM in the show"
[ "$(screen_size)" = "$desktop" ] || fail "screen left at $(screen_size), want $desktop"
[ "$("$cursor_shown")" = shown ] || fail "the cursor is still hidden"
echo "sigterm in the show ok: left after ${elapsed_ms} ms"
