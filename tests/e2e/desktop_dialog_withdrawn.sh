#!/usr/bin/env bash
# Once "Die!" is pressed, the dialog is off the screen before the show's window
# appears, and stays off through F1, whether the show starts in a window or
# fullscreen.
source "$(dirname "$0")/dialog_lib.sh"
for start in windowed fullscreen; do
  start_vostrel
  w=$(dialog_window)
  [ "$start" = windowed ] && click_at "$w" $((184 + 7)) $((242 + 8))
  press "$w" Return
  show=$(window_titled "$SHOW_TITLE") || fail "no show window ($start)"
  viewable "$w" &&
    fail "the dialog is still mapped when the show's window appears ($start)"
  # A dialog mapped again would be back by the time the show has drawn frames.
  await_frames 3
  only_show_mapped "$show" "$start"
  press "$show" F1
  show=$(EXCEPT=$show window_titled "$SHOW_TITLE") || fail "no show window after F1 ($start)"
  await_frames 3
  only_show_mapped "$show" "$start, after F1"
  press "$show" Escape
  [ "$(exit_code)" = 0 ] || fail "exit code not 0 ($start)"
done
echo "dialog withdrawn ok"
