#!/usr/bin/env bash
# A display that lists no usable mode: the catalogue is empty, Enter starts with
# the presets, the fullscreen switch is refused, the "Error" box comes first and
# then the show runs in a window.
source "$(dirname "$0")/dialog_lib.sh"
start_vostrel
w=$(dialog_window)
press "$w" Return
box=$(window_titled "Error") || fail "no Error box"
show_was_seen && fail "the show window appeared before the Error box was answered"
press "$box" Return
show=$(window_titled "$SHOW_TITLE") || fail "no windowed show after the Error box"
# A refused switch gives a normal window whose outer size, frame included, is the
# requested size, so its client area is smaller.
read -r _ _ width height < <(client_geometry "$show")
[ "$width" -lt 1024 ] && [ "$height" -lt 768 ] && [ "$width" -gt 1000 ] && [ "$height" -gt 700 ] ||
  fail "show client ${width}x${height}, want a little under 1024x768"
[ "$(screen_size)" = 1280x1024 ] || fail "screen switched to $(screen_size)"
press "$show" Escape
[ "$(exit_code)" = 0 ] || fail "exit code not 0"
echo "refused mode ok"
