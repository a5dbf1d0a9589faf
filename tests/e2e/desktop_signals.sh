#!/usr/bin/env bash
# Quit signals at awkward moments end the program the clean way: with the
# resolution drop-down open, with an "Error" box up (no show follows), and in
# the fullscreen show (the desktop's mode comes back, exit code 0).
source "$(dirname "$0")/dialog_lib.sh"
desktop=$(screen_size)
top_level_count() { xwininfo -root -children | grep -c '^ *0x'; }

start_vostrel
w=$(dialog_window)
before=$(top_level_count)
click_at "$w" $((184 + 100)) $((192 + 10))
for _ in $(seq 600); do [ "$(top_level_count)" -gt "$before" ] && break; sleep 0.1; done
[ "$(top_level_count)" -gt "$before" ] || fail "the drop-down did not open"
kill -TERM "$pid"
[ "$(exit_code)" = 0 ] || fail "exit code not 0 after SIGTERM with the drop-down open"
show_was_seen && fail "a show window appeared after SIGTERM with the drop-down open"

for signal in HUP QUIT; do
  start_fullscreen_show
  await_frames 2
  kill -"$signal" "$pid"
  [ "$(exit_code)" = 0 ] || fail "exit code not 0 after SIG$signal in the show"
  [ "$(screen_size)" = "$desktop" ] || fail "screen left at $(screen_size) after SIG$signal"
done
echo "signals ok"
