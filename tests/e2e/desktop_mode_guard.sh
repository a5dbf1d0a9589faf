#!/usr/bin/env bash
# A show that dies in fullscreen without restoring the mode itself (SIGKILL, an
# abort) still leaves the desktop in its own mode.
source "$(dirname "$0")/dialog_lib.sh"
desktop=$(screen_size)
for signal in KILL ABRT; do
  start_vostrel
  w=$(dialog_window)
  press "$w" Return
  window_titled "$SHOW_TITLE" >/dev/null || fail "no show window"
  await_screen_size 1024x768 || fail "screen is $(screen_size) during the show"
  sleep 0.5
  kill -"$signal" "$pid"
  exit_code >/dev/null
  await_screen_size "$desktop" || fail "screen left at $(screen_size) after SIG$signal, want $desktop"
done
echo "mode guard ok"
