#!/usr/bin/env bash
# The real show on a private sound server whose output stalls mid-show: the
# sink suspended (PulseAudio) or the server stopped (PipeWire plays on through
# a suspended sink). With `escape`, Escape right after the stall must end the
# process within a second; with `alone`, the stalled stream must end the show by
# itself (after two seconds without progress) and the process exit cleanly.
#
#   stalled_show.sh VOSTREL-WINDOWED escape|alone
#
# Run inside xvfb-session.sh and pulse-session.sh or pipewire-session.sh.
source "$(dirname "$0")/../e2e/dialog_lib.sh"
how=$2
stopped=""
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
  status=$(exit_code)
  elapsed_ms=$(( ($(date +%s%N) - pressed) / 1000000 ))
  [ "$status" = 0 ] || fail "exit code $status after Escape"
  [ "$elapsed_ms" -lt 1000 ] || fail "the process took ${elapsed_ms} ms to end after Escape"
  echo "Escape with a stalled output: gone ${elapsed_ms} ms after the key"
else
  status=$(exit_code)
  elapsed_ms=$(( ($(date +%s%N) - stalled) / 1000000 ))
  [ "$status" = 0 ] || fail "exit code $status after the stall"
  # Two seconds without progress, and the server's last report may be late.
  [ "$elapsed_ms" -lt 5000 ] || fail "the show ended ${elapsed_ms} ms after the stall"
  echo "a stalled output ended the show ${elapsed_ms} ms after the stall"
fi
