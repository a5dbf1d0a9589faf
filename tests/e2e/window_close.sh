# The close box of the window's frame ends the program with exit code 0; so does
# SIGTERM, which SDL turns into a close request. A program that does not end
# within 20 s hangs (and the show, which would end by itself, lasts a minute).
source "$(dirname "$0")/window_lib.sh"

start_counted "$VOSTREL"
wid=$(show_window "$pid")
expect_frames "before closing"
read -r x y width height < <(client_geometry "$wid")
read -r left right top bottom < <(frame_extents "$wid")
# openbox puts the close button at the right end of the title bar.
xdotool mousemove $((x + width + right - 11)) $((y - top / 2)) click 1
expect_exit_zero_within "$pid" 20

start_counted "$VOSTREL"
show_window "$pid" >/dev/null
expect_frames "before SIGTERM"
kill -TERM "$pid"
expect_exit_zero_within "$pid" 20
echo "PASS"
