#!/usr/bin/env bash
# Escape presses "Demo": the program ends with exit code 0 and no show window.
source "$(dirname "$0")/dialog_lib.sh"
start_vostrel
w=$(dialog_window)
press "$w" Escape
status=$(exit_code)
[ "$status" = 0 ] || fail "exit code $status after Escape"
show_was_seen && fail "a show window appeared after Escape"
echo "escape ok"
