#!/usr/bin/env bash
# An error that escapes the show (a missing resource): an "Error" box with the
# message, the message on stderr, exit code 1, and the desktop mode back.
source "$(dirname "$0")/dialog_lib.sh"
desktop=$(screen_size)
start_vostrel
w=$(dialog_window)
press "$w" Return
box=$(window_titled "Error") || fail "no Error box"
press "$box" Return
status=$(exit_code)
[ "$status" = 1 ] || fail "exit code $status, want 1"
grep -q "Resource ANIMS_NOT_EMBEDDED not found" "$workdir/stderr" || fail "stderr: $(cat "$workdir/stderr")"
[ "$(screen_size)" = "$desktop" ] || fail "screen left at $(screen_size), want $desktop"
echo "missing resource ok"
