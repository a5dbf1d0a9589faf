#!/usr/bin/env bash
# Runs a command against a private PipeWire with its PulseAudio service and
# session manager (what Debian 12's desktop runs), whose only card is a null
# sink, for the tests and benchmarks that play to a real sound server.
#
#   tests/sound/pipewire-session.sh [--] COMMAND [ARG]...
#
# A private runtime folder and session bus; no system daemon, no sound card, and
# it works as root. COMMAND sees PULSE_SERVER pointing at pipewire-pulse,
# VOSTREL_SINK naming the null sink (record it from "$VOSTREL_SINK.monitor") and
# VOSTREL_SOUND_SERVER=pipewire. COMMAND runs once a stream reaches the sink.
# Everything is stopped afterwards whatever happens, also at the session's time
# limit (VOSTREL_SESSION_LIMIT; tests/harness/session_lib.sh), and the script
# exits with COMMAND's exit code, or fails when COMMAND left a process behind.
set -euo pipefail
source "$(dirname "$0")/../harness/session_lib.sh"
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || { echo "usage: $0 [--] COMMAND [ARG]..." >&2; exit 2; }

workdir=$(mktemp -d)
chmod 700 "$workdir"
trap 'session_end; rm -rf "$workdir"; exit "$session_code"' EXIT
trap 'exit 143' TERM INT HUP
trap 'exit 141' PIPE
session_begin

export XDG_RUNTIME_DIR=$workdir/runtime
export XDG_CONFIG_HOME=$workdir/config
export XDG_STATE_HOME=$workdir/state
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
export PULSE_CLIENTCONFIG=/dev/null
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
export VOSTREL_SINK=vostrel_test
export VOSTREL_SOUND_SERVER=pipewire
unset PIPEWIRE_REMOTE
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
# No Bluetooth in a test session: its monitor wants logind's seat, and where
# there is no logind (a container, a chroot) the session manager gives up at
# start, leaving no default sink and no stream linked.
# VOSTREL_GRAPH_RATE=44100 runs the graph at the show's own rate: nothing is
# resampled, so a recording of the monitor is the music sample for sample, as
# the A/V lock's instrument needs (placed by correlation, a resampled recording
# can be a beat off). By default the graph runs at PipeWire's 48 kHz, as on a desktop.
if [ -n "${VOSTREL_GRAPH_RATE:-}" ]; then
  [[ "$VOSTREL_GRAPH_RATE" =~ ^[0-9]+$ ]] || { echo "VOSTREL_GRAPH_RATE: a rate in Hz" >&2; exit 2; }
  mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
  printf 'context.properties = {\n  default.clock.rate = %s\n  default.clock.allowed-rates = [ %s ]\n}\n' \
    "$VOSTREL_GRAPH_RATE" "$VOSTREL_GRAPH_RATE" >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/10-rate.conf"
fi
mkdir -p "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
echo 'bluez_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/60-no-bluetooth.lua"

start() {  # NAME COMMAND...: a helper of the session, logged
  local name=$1
  shift
  session_helper "$name" "$@" >"$workdir/$name.log" 2>&1
}
wait_for() {  # WHAT TEST-COMMAND...: up to 30 s (a loaded machine starts them slowly)
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "$what did not start" >&2
  tail -n 20 "$workdir"/*.log >&2
  exit 1
}

start dbus dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile
wait_for "the session bus" test -S "$XDG_RUNTIME_DIR/bus"
start pipewire pipewire
wait_for "pipewire" test -S "$XDG_RUNTIME_DIR/pipewire-0"
start wireplumber wireplumber
start pipewire-pulse pipewire-pulse
pulse_pid=$helper_pid
wait_for "pipewire-pulse" pactl info
# The sink at the show's own rate, so what it records is what was played.
pactl load-module module-null-sink sink_name="$VOSTREL_SINK" \
  rate=44100 channels=2 channel_map=front-left,front-right >/dev/null
wait_for "the null sink" bash -c "pactl list short sinks | grep -q '$VOSTREL_SINK'"
# The clients go to the null sink by name as well: without a working session
# manager (as in a minimal root) pipewire-pulse answers "Not supported" to
# set-default-sink, and a client would then find no default sink.
export PULSE_SINK=$VOSTREL_SINK
if pactl set-default-sink "$VOSTREL_SINK" 2>/dev/null; then
  wait_for "the default sink" bash -c "pactl get-default-sink | grep -qx '$VOSTREL_SINK'"
fi
export VOSTREL_SOUND_SERVER_PID=$pulse_pid

# The session manager links a new stream to the sink a moment after it appears,
# and a command's first stream would play into nothing meanwhile: a probe plays
# noise until the sink's monitor hears it.
probe_heard() {
  pacat --raw --format=s16le --rate=44100 --channels=2 </dev/urandom &
  local player=$! heard=1
  # A tenth of a second of it, louder than any dither of silence, within 30 s.
  for _ in $(seq 30); do
    if { timeout 1 parec -d "$VOSTREL_SINK.monitor" --raw --format=s16le --rate=44100 \
        --channels=2 --latency-msec=20 2>/dev/null || true; } | head -c 17640 | od -An -v -td2 -w2 |
        awk '$1 > 1000 || $1 < -1000 { n++ } END { exit n < 4410 }'; then
      heard=0
      break
    fi
  done
  kill "$player" 2>/dev/null
  wait "$player" 2>/dev/null || true
  return "$heard"
}
probe_heard || { echo "a stream never reached the null sink" >&2; tail -n 20 "$workdir"/*.log >&2; exit 1; }

# In the background, so that a signal (the deadline) is handled at once.
session_run "$@"
exit "$status"
