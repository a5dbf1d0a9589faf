# The window opens titled "Brasmo - vostrel" with a 320 x 240 client area in the
# screen's top-left corner, draws frames, and Escape ends it with exit code 0.
source "$(dirname "$0")/window_lib.sh"

start_counted "$VOSTREL"
wid=$(show_window "$pid")
[ -n "$wid" ] || fail "no window"
[ "$(window_title "$wid")" = "Brasmo - vostrel" ] || fail "title $(window_title "$wid")"
read -r x y width height < <(client_geometry "$wid")
read -r left right top bottom < <(frame_extents "$wid")
[ "$width x $height" = "320 x 240" ] || fail "client area $width x $height"
[ "$((x - left)),$((y - top))" = "0,0" ] || fail "frame at $((x - left)),$((y - top))"
expect_frames "after start"
echo "swaps after start: $(swaps)"
shot window_320x240

press_key "$wid" Escape
expect_exit_zero_within "$pid" 20
echo "PASS"
