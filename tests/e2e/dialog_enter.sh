#!/usr/bin/env bash
# Enter presses "Die!": the show opens fullscreen in the preselected 1024 x 768
# mode; Escape ends it, the desktop mode comes back and the exit code is 0.
source "$(dirname "$0")/dialog_lib.sh"
desktop=$(screen_size)
start_vostrel
w=$(dialog_window)
press "$w" Return
show=$(window_titled "$SHOW_TITLE") || fail "no show window after Enter"
xdotool search --name '^Error$' >/dev/null 2>&1 && fail "an Error box appeared"
await_screen_size 1024x768 || fail "screen is $(screen_size) during the show, want 1024x768"
press "$show" Escape
status=$(exit_code)
[ "$status" = 0 ] || fail "exit code $status"
[ "$(screen_size)" = "$desktop" ] || fail "screen left at $(screen_size), want $desktop"
echo "enter ok"
