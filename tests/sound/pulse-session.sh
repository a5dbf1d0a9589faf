#!/usr/bin/env bash
# Runs a command against a private PulseAudio server whose only card is a null
# sink, for the tests and benchmarks that play to a real sound server.
#
#   tests/sound/pulse-session.sh [--] COMMAND [ARG]...
#
# The server runs from a private runtime folder with anonymous auth on its own
# socket, needs no system daemon, session bus or sound card, and works as root.
# COMMAND sees PULSE_SERVER and PULSE_RUNTIME_PATH pointing at it, VOSTREL_SINK
# naming the null sink (record it from "$VOSTREL_SINK.monitor") and
# VOSTREL_SOUND_SERVER=pulseaudio. The server and everything COMMAND started are
# stopped afterwards whatever happens, also at the session's time limit
# (VOSTREL_SESSION_LIMIT; tests/harness/session_lib.sh), and the script exits
# with COMMAND's exit code, or fails when COMMAND left a process behind.
set -euo pipefail
source "$(dirname "$0")/../harness/session_lib.sh"
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: $0 [--] COMMAND [ARG]..." >&2; exit 2; }

workdir=$(mktemp -d)
chmod 700 "$workdir"
server_pid=""
cleanup() {
  local status=$?
  # The server ended before we stopped it, and not by a test's kill -9: what it
  # said is the only clue to why.
  if [ -n "$server_pid" ] && ! kill -0 "$server_pid" 2>/dev/null; then
    local server_status=0
    wait "$server_pid" 2>/dev/null || server_status=$?
    if [ "$server_status" != 137 ]; then
      echo "PulseAudio ended by itself (status $server_status); the end of its log:" >&2
      tail -n 40 "$workdir/server.log" >&2
    fi
  fi
  session_end "$status"
  rm -rf "$workdir"
  exit "$session_code"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
trap 'exit 141' PIPE
session_begin

export PULSE_RUNTIME_PATH=$workdir/runtime
export PULSE_STATE_PATH=$workdir/state
export PULSE_SERVER=unix:$workdir/runtime/native
export PULSE_CLIENTCONFIG=/dev/null
export PULSE_COOKIE=$workdir/cookie
export VOSTREL_SINK=vostrel_test
export VOSTREL_SOUND_SERVER=pulseaudio
mkdir -m 700 "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
unset DBUS_SESSION_BUS_ADDRESS

# -n: no default script, so no card detection and no modules but these. Real-time
# scheduling where allowed, as a desktop's server gets it from rtkit.
session_helper pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
  --realtime=yes --high-priority=yes \
  --disallow-exit=no --log-target=stderr \
  -L "module-native-protocol-unix socket=$workdir/runtime/native auth-anonymous=1" \
  -L "module-null-sink sink_name=$VOSTREL_SINK rate=44100 channels=2" >"$workdir/server.log" 2>&1
server_pid=$helper_pid
for _ in $(seq 200); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$workdir/server.log" >&2; exit 1; }
  sleep 0.05
done
pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; cat "$workdir/server.log" >&2; exit 1; }
pactl set-default-sink "$VOSTREL_SINK"
export VOSTREL_SOUND_SERVER_PID=$server_pid

# In the background, so that a signal (the deadline) is handled at once.
session_run "$@"
exit "$status"
