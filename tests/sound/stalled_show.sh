#!/usr/bin/env bash
# The real show on a private sound server whose output stalls mid-show: the
# sink suspended (PulseAudio) or the server stopped (PipeWire plays on through
# a suspended sink). With `escape`, Escape right after the stall must end the
# process; with `alone`, the stalled stream must end the show by itself (after
# two seconds without progress) and the process exit cleanly. What a fault does
# here is wait for the stopped server (a frame loop or a close that waits: for
# good, or for libpulse's 30 s time limit), so the deadline is 10 s, five times
# the stall time, and the times are printed.
#
#   stalled_show.sh VOSTREL-WINDOWED escape|alone
#
# Run inside xvfb-session.sh and pulse-session.sh or pipewire-session.sh.
source "$(dirname "$0")/../e2e/dialog_lib.sh"
how=$2
stopped=""
# The exit code within 10 s of $1 (date +%s%N), or nothing.
exit_code_within() {
  local from=$1
  while [ $(( ($(date +%s%N) - from) / 1000000 )) -lt 10000 ]; do
    [ -s "$workdir/status" ] && { cat "$workdir/status"; return 0; }
    sleep 0.05
  done
}
resume() { [ -n "$stopped" ] && kill -CONT "$stopped" 2>/dev/null || true; }
trap 'resume; finish' EXIT

start_vostrel
show=$(window_titled "$SHOW_TITLE") || fail "no show window"
sleep 3  # the music plays
if [ "$VOSTREL_SOUND_SERVER" = pulseaudio ]; then
  pactl suspend-sink "$VOSTREL_SINK" 1
else
  kill -STOP "$VOSTREL_SOUND_SERVER_PID"
  stopped=$VOSTREL_SOUND_SERVER_PID
fi
stalled=$(date +%s%N)
[ -s "$workdir/status" ] && fail "the program ended before the stall"

if [ "$how" = escape ]; then
  sleep 0.5
  press "$show" Escape
  pressed=$(date +%s%N)
  status=$(exit_code_within "$pressed")
  elapsed_ms=$(( ($(date +%s%N) - pressed) / 1000000 ))
  [ -n "$status" ] || fail "the process did not end within 10 s of Escape"
  [ "$status" = 0 ] || fail "exit code $status after Escape"
  echo "Escape with a stalled output: gone ${elapsed_ms} ms after the key"
else
  status=$(exit_code_within "$stalled")
  elapsed_ms=$(( ($(date +%s%N) - stalled) / 1000000 ))
  [ -n "$status" ] || fail "the show did not end within 10 s of the stall"
  [ "$status" = 0 ] || fail "exit code $status after the stall"
  echo "a stalled output ended the show ${elapsed_ms} ms after the stall"
fi
