# F1 re-creates the window in the other mode. The display lists no 320 x 240
# mode, so the fullscreen request is refused with a message box and a normal
# window whose outer size is 320 x 240 follows; the next F1 asks for a window
# again, which gets its exact 320 x 240 client area back.
source "$(dirname "$0")/window_lib.sh"

start_counted "$VOSTREL"
first=$(show_window "$pid")
expect_frames "first window"
press_key "$first" F1

box=$(find_window --name '^Error$') || fail "no message box"
shot mode_switch_failed
# OK is the box's return button; the key can arrive before FLTK has taken the
# focus, so press it until the box is gone.
box_gone() { ! xdotool search --onlyvisible --name '^Error$' >/dev/null 2>&1; }
for _ in $(seq 10); do
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  for _ in $(seq 100); do box_gone && break; sleep 0.05; done
  box_gone && break
done
box_gone || fail "the message box stayed after Return"

second=$(EXCEPT=$first show_window "$pid")
# The window manager frames the window after it appears.
outer_size() {
  read -r x y width height < <(client_geometry "$second")
  read -r left right top bottom < <(frame_extents "$second")
  echo "$((width + left + right)) x $((height + top + bottom))"
}
outer_is() { [ "$(outer_size)" = "$1" ] || { outer_size; return 1; }; }
wait_until outer_is "320 x 240"
expect_frames "second window"
shot refused_fullscreen_window

press_key "$second" F1
third=$(EXCEPT=$second show_window "$pid")
read -r x y width height < <(client_geometry "$third")
[ "$width x $height" = "320 x 240" ] || fail "windowed again: client $width x $height"
expect_frames "third window"

press_key "$third" Escape
expect_exit_zero_within "$pid" 20
echo "PASS"
