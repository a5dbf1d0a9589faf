# With modes added by xrandr, a fullscreen window really switches the display
# into its mode, and releasing it (F1 to a window, then the end) puts the
# desktop's mode back. Run by xvfb-session.sh with --mode 640x480@60 --mode 800x600@75.
source "$(dirname "$0")/window_lib.sh"

current_mode() { xrandr | awk '/\*/ {print $1; exit}'; }

[ "$(current_mode)" = "1280x1024" ] || fail "desktop mode $(current_mode)"
start_counted "$FULLSCREEN_PROBE" 640 480 60 > "$work/probe.out"
wid=$(show_window "$pid")
expect_frames "fullscreen"
[ "$(current_mode)" = "640x480_60" ] || fail "display mode $(current_mode) while fullscreen"
read -r x y width height < <(client_geometry "$wid")
[ "$width x $height at $x,$y" = "640 x 480 at 0,0" ] || fail "fullscreen window $width x $height at $x,$y"
grep -q "window fullscreen 640x480, display 640x480@60, drawable 640x480" "$work/probe.out" ||
  fail "probe saw: $(cat "$work/probe.out")"
# A compatibility context (immediate mode), double-buffered, with a depth buffer.
grep -Eq "^gl .*Compatibility Profile.*, depth (16|24|32), double-buffered 1$" "$work/probe.out" ||
  fail "GL surface: $(grep '^gl' "$work/probe.out")"
shot fullscreen_640x480
# The probe clears its frames to (0.2, 0.4, 0.8): the whole 640 x 480 screen is that colour.
seen=$(convert "$SHOTS/fullscreen_640x480.png" -format '%w x %h, %k colour(s), %[pixel:p{320,240}]' info:)
[ "$seen" = "640 x 480, 1 colour(s), srgb(51,102,204)" ] || fail "screen: $seen"

press_key "$wid" F1
mode_is() { [ "$(current_mode)" = "$1" ] || { current_mode; return 1; }; }
wait_until mode_is 1280x1024
second=$(EXCEPT=$wid show_window "$pid")
expect_frames "windowed"
press_key "$second" Escape
expect_exit_zero_within "$pid" 20
[ "$(current_mode)" = "1280x1024" ] || fail "mode $(current_mode) after the end"
cat "$work/probe.out"

# A second listed mode, at another refresh rate, ended by Escape while fullscreen.
start_counted "$FULLSCREEN_PROBE" 800 600 75 > "$work/probe.out"
wid=$(show_window "$pid")
expect_frames "fullscreen 800 x 600"
[ "$(current_mode)" = "800x600_75" ] || fail "display mode $(current_mode) while fullscreen"
press_key "$wid" Escape
expect_exit_zero_within "$pid" 20
[ "$(current_mode)" = "1280x1024" ] || fail "mode $(current_mode) after the end"
grep "^window" "$work/probe.out"
echo "PASS"
