#!/usr/bin/env bash
# Plays the whole show into the private sound server that pulse-session.sh or
# pipewire-session.sh started, records the sink's monitor, and checks the
# recording against the decoded music: no run of digital silence inside it and
# its content in place end to end. The control, run each time on the same server
# with both cores kept busy as the show keeps them: pacat playing the decoded
# music with the show's own buffer (500 ms, the latency adjusted as the show's
# output asks), recorded the same way. Against pacat's default of 2 s, the show
# lost on a saturated machine whatever it did: a private server starved of the
# CPU leaves any 500 ms client without data for longer than that.
#
# A busy neighbour makes any run drop out, so one pair proves little: show and
# control run in turn, up to three pairs, and the show fails only when it did
# worse than its control in every pair. Each run's disturbance, the share of
# the run in which runnable tasks waited for a core (/proc/pressure/cpu), is
# printed beside its figures. On a saturated machine (tasks waiting for half of
# both runs or more) the show lost a graph cycle or two (42 ms each on PipeWire)
# in nearly every run, its control in about half: there the show is worse only
# with more than `allowance` dropouts beyond its control's. A show that
# underruns, as one with a buffer too small for the load, drops out again and
# again; on a quiet machine a single dropout beyond the control's is worse.
#
# A virtual machine can also stand still as a whole for tens of milliseconds
# (seen here every two minutes while the show ran, not under busy loops), and
# the server then loses a cycle whatever its client did. MACHINE_STALLS notes
# each such moment from threads above the servers' priority; a dropout at one
# is the machine's and does not count against the show or its control.
#
#   show_on_server.sh SHOW DECODE_TO_RAW MUSIC.mp3 CHECK_RECORDING MACHINE_STALLS
#
# SHOW plays the show in a window on $DISPLAY without vertical sync (frames as
# fast as llvmpipe draws them) and ends by itself with the music.
set -euo pipefail
show=$1 decode=$2 music=$3 check=$4 machine_stalls=$5
readonly pairs=3
readonly allowance=2 busy_pressure=50
workdir=$(mktemp -d)
recorder=""
watcher=""
load=()
cleanup() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  # KEEP_RECORDINGS=DIR keeps the recordings, to look at (each pair's show as show-N.raw).
  [ -n "${KEEP_RECORDINGS:-}" ] && mkdir -p "$KEEP_RECORDINGS" &&
    cp "$workdir"/*.raw "$KEEP_RECORDINGS/" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

"$decode" "$music" "$workdir/music.raw"
"$machine_stalls" "$workdir/stalls" &
watcher=$!

# Microseconds in which some runnable task waited for a core, so far; without
# pressure accounting (an older kernel, or CONFIG_PSI off), the load average.
if [ -r /proc/pressure/cpu ]; then
  stalled_us() { sed -nE 's/^some .*total=([0-9]+).*/\1/p' /proc/pressure/cpu; }
else
  echo "no /proc/pressure/cpu here: the disturbance is the load average at each run's end"
  stalled_us() { echo 0; }
fi
# Runs "$@", and prints the share of its time in which tasks waited for a core.
disturbance() {
  local from_us from_s status=0
  from_us=$(stalled_us)
  from_s=$(date +%s%N)
  "$@" || status=$?
  local to_us to_s
  to_us=$(stalled_us)
  to_s=$(date +%s%N)
  # Saturated: tasks waited for busy_pressure % of the run, or a task per core.
  local saturated
  if [ -r /proc/pressure/cpu ]; then
    local pressure=$(( (to_us - from_us) * 100000 / ((to_s - from_s) / 1000) / 1000 ))
    echo "cpu pressure $pressure%" >"$workdir/disturbance"
    saturated=$((pressure >= busy_pressure))
  else
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    echo "load $load on $(nproc) cores" >"$workdir/disturbance"
    saturated=$((${load%.*} >= $(nproc)))
  fi
  [ "$saturated" = 1 ] && echo saturated >"$workdir/saturated" || echo quiet >"$workdir/saturated"
  return "$status"
}

record_start() {
  parec -d "$VOSTREL_SINK.monitor" --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=100 >"$1" &
  recorder=$!
  sleep 0.5
}
record_stop() {  # RECORDING: notes when its recorder stopped, to place its frames in time
  sleep 1  # what the sink still holds
  date +%s.%N >"$1.ended"
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  recorder=""
}
play_show() { timeout 150 "$show"; }
play_control() {
  for _ in 1 2; do (while :; do :; done) & load+=($!); done
  pacat --raw --format=s16le --rate=44100 --channels=2 --latency-msec=500 "$workdir/music.raw"
  for pid in "${load[@]}"; do kill "$pid"; done
  load=()
}
# Dropouts not at a stall of the machine.
runs() {
  local all stalled
  all=$(sed -E 's/.*dropouts ([0-9-]+) runs.*/\1/' <<<"$1")
  stalled=$(sed -nE 's/.*, ([0-9]+) as the machine stood still.*/\1/p' <<<"$1")
  echo $((all - ${stalled:-0} > 0 ? all - ${stalled:-0} : 0))
}
matched() { sed -E 's/.*matched ([0-9]+)\/([0-9]+).*/\1 \2/' <<<"$1"; }

# Each pair ends early once the show did no worse than its control; a pair is
# not started when the session's time (VOSTREL_SESSION_LIMIT) would run out.
limit=${VOSTREL_SESSION_LIMIT:-600}
for pair in $(seq "$pairs"); do
  if [ "$pair" -gt 1 ] && [ $((SECONDS + 200)) -gt "$limit" ]; then
    echo "no time left for pair $pair"
    break
  fi
  record_start "$workdir/show.raw"
  status=0
  disturbance play_show || status=$?
  show_disturbance=$(cat "$workdir/disturbance")
  show_saturated=$(cat "$workdir/saturated")
  record_stop "$workdir/show.raw"
  [ "$status" = 0 ] || { echo "FAIL: the show exited with $status"; exit 1; }  # never excused

  record_start "$workdir/control.raw"
  disturbance play_control
  control_disturbance=$(cat "$workdir/disturbance")
  control_saturated=$(cat "$workdir/saturated")
  record_stop "$workdir/control.raw"

  [ -n "${KEEP_RECORDINGS:-}" ] && cp "$workdir/show.raw" "$KEEP_RECORDINGS/show-$pair.raw"
  show_line=$("$check" "$workdir/show.raw" "$workdir/music.raw" "$VOSTREL_SOUND_SERVER show" \
    "$(cat "$workdir/show.raw.ended")" "$workdir/stalls")
  control_line=$("$check" "$workdir/control.raw" "$workdir/music.raw" "$VOSTREL_SOUND_SERVER control" \
    "$(cat "$workdir/control.raw.ended")" "$workdir/stalls")
  echo "pair $pair: $show_line; $show_disturbance"
  echo "pair $pair: $control_line; $control_disturbance"
  # The music in place, window by window, as much as in the control's recording
  # (a recorder short of the CPU may lose some); the bleat, mixed in over 1.7 s, takes
  # about 3% away.
  read -r got total <<<"$(matched "$show_line")"
  read -r control_got control_total <<<"$(matched "$control_line")"
  in_place=$((got * 100 / total >= control_got * 100 / control_total - 5))
  allowed=0
  [ "$show_saturated$control_saturated" = saturatedsaturated ] && allowed=$allowance
  few=$(($(runs "$show_line") <= $(runs "$control_line") + allowed))
  if [ "$few" = 1 ] && [ "$in_place" = 1 ]; then
    echo "show on $VOSTREL_SOUND_SERVER ok"
    exit 0
  fi
  [ "$few" = 1 ] || echo "pair $pair: more dropouts than the control's and $allowed more"
  [ "$in_place" = 1 ] || echo "pair $pair: less of the show's recording is the music than of the control's"
done
echo "FAIL: the show did worse than the control in every pair"
exit 1
