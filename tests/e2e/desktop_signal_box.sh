#!/usr/bin/env bash
# On a display that refuses the fullscreen mode, the "Error" box comes up; a
# SIGINT then closes the box and ends the program without a show.
source "$(dirname "$0")/dialog_lib.sh"
start_vostrel
w=$(dialog_window)
press "$w" Return
window_titled "Error" >/dev/null || fail "no Error box"
kill -INT "$pid"
[ "$(exit_code)" = 0 ] || fail "exit code not 0 after SIGINT with the Error box up"
show_was_seen && fail "the show started after SIGINT with the Error box up"
echo "signal in a message box ok"
