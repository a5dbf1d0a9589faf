#!/usr/bin/env bash
# The dialog's title, client size, fixed frame and place in the middle of the screen.
source "$(dirname "$0")/dialog_lib.sh"
start_vostrel
w=$(dialog_window)
read -r x y width height < <(client_geometry "$w")
[ "$width" = 625 ] && [ "$height" = 500 ] || fail "client area ${width}x${height}, want 625x500"
# Centred on the 1280 x 1024 screen, give or take the window manager's frame.
cx=$((x + width / 2)) cy=$((y + height / 2))
[ $((cx - 640)) -le 20 ] && [ $((640 - cx)) -le 20 ] && [ $((cy - 512)) -le 30 ] &&
  [ $((512 - cy)) -le 30 ] || fail "dialog centred at $cx,$cy, want about 640,512"
hints=$(xprop -id "$w" WM_NORMAL_HINTS)
grep -q "minimum size: 625 by 500" <<<"$hints" && grep -q "maximum size: 625 by 500" <<<"$hints" ||
  fail "the dialog can be resized: $hints"
actions=$(xprop -id "$w" _NET_WM_ALLOWED_ACTIONS)
grep -Eq "_NET_WM_ACTION_(RESIZE|MAXIMIZE)" <<<"$actions" && fail "resizable or maximisable: $actions"
grep -q "_NET_WM_ACTION_CLOSE" <<<"$actions" || fail "no close box: $actions"
# openbox offers minimise for every window but menus and toolbars; what the
# program can say is that this is a dialog, which other window managers honour.
xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_DIALOG\$" ||
  fail "not typed as a dialog: $(xprop -id "$w" _NET_WM_WINDOW_TYPE)"
press "$w" Escape
[ "$(exit_code)" = 0 ] || fail "exit code not 0"
echo "dialog window ok"
