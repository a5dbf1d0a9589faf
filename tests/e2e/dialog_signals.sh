#!/usr/bin/env bash
# SIGTERM in the dialog leaves it as cancelled; SIGINT in the fullscreen show
# ends the show through its window and restores the desktop mode. Exit code 0.
source "$(dirname "$0")/dialog_lib.sh"
desktop=$(screen_size)
start_vostrel
dialog_window >/dev/null
kill -TERM "$pid"
[ "$(exit_code)" = 0 ] || fail "exit code not 0 after SIGTERM in the dialog"
show_was_seen && fail "a show window appeared after SIGTERM in the dialog"

start_vostrel
w=$(dialog_window)
press "$w" Return
window_titled "$SHOW_TITLE" >/dev/null || fail "no show window"
await_screen_size 1024x768 || fail "screen is $(screen_size) during the show"
await_frames 2
kill -INT "$pid"
[ "$(exit_code)" = 0 ] || fail "exit code not 0 after SIGINT in the show"
[ "$(screen_size)" = "$desktop" ] || fail "screen left at $(screen_size), want $desktop"
echo "signals ok"
