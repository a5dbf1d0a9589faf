#!/usr/bin/env bash
# A show that dies in fullscreen without restoring the mode itself (SIGKILL, an
# abort) still leaves the desktop in its own mode.
source "$(dirname "$0")/dialog_lib.sh"
desktop=$(screen_size)
for signal in KILL ABRT; do
  start_fullscreen_show
  await_frames 2
  kill -"$signal" "$pid"
  exit_code >/dev/null
  await_screen_size "$desktop" || fail "screen left at $(screen_size) after SIG$signal, want $desktop"
done
echo "mode guard ok"
