#!/usr/bin/env bash
# Ticking "Windowed" first: the show opens in a 1024 x 768 window, the screen
# keeps its mode.
source "$(dirname "$0")/dialog_lib.sh"
start_vostrel
w=$(dialog_window)
click_at "$w" $((184 + 7)) $((242 + 8))
press "$w" Return
show=$(window_titled "$SHOW_TITLE") || fail "no show window"
read -r _ _ width height < <(client_geometry "$show")
[ "${width}x${height}" = 1024x768 ] || fail "show window ${width}x${height}, want 1024x768"
xdotool search --name '^Error$' >/dev/null 2>&1 && fail "an Error box appeared"
[ "$(screen_size)" = 1280x1024 ] || fail "screen switched to $(screen_size)"
press "$show" Escape
[ "$(exit_code)" = 0 ] || fail "exit code not 0"
echo "windowed ok"
