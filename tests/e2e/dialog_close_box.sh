#!/usr/bin/env bash
# The window manager's close box ends the program like "Demo": exit code 0, no show.
source "$(dirname "$0")/dialog_lib.sh"
start_vostrel
w=$(dialog_window)
# openbox draws the close box at the right end of its title bar.
top=$(xprop -id "$w" _NET_FRAME_EXTENTS | tr -d , | awk '{print $5}')  # left, right, top, bottom
click_at "$w" $((625 - 10)) $((-top / 2))
status=$(exit_code)
[ "$status" = 0 ] || fail "exit code $status after the close box"
show_was_seen && fail "a show window appeared after the close box"
echo "close box ok"
