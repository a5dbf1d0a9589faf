#!/usr/bin/env bash
# Plays the whole show into the private sound server that pulse-session.sh or
# pipewire-session.sh started, records the sink's monitor, and checks the
# recording against the decoded music: no run of digital silence inside it and
# its content in place end to end. The control, run each time on the same server
# with both cores kept busy as the show keeps them: pacat playing the decoded
# music at its default buffer, recorded the same way. The show must do no worse
# than the control.
#
#   show_on_server.sh SHOW DECODE_TO_RAW MUSIC.mp3 CHECK_RECORDING
#
# SHOW plays the show in a window on $DISPLAY without vertical sync (frames as
# fast as llvmpipe draws them) and ends by itself with the music.
set -euo pipefail
show=$1 decode=$2 music=$3 check=$4
workdir=$(mktemp -d)
recorder=""
load=()
cleanup() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  # KEEP_RECORDINGS=DIR keeps the recordings, to look at.
  [ -n "${KEEP_RECORDINGS:-}" ] && mkdir -p "$KEEP_RECORDINGS" &&
    cp "$workdir"/*.raw "$KEEP_RECORDINGS/" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

"$decode" "$music" "$workdir/music.raw"
# The test's condition is a machine whose load is the show: one that is busier
# before the show starts (another build, other tests) gets its figures printed,
# and a failure there counts as skipped (77) rather than failed.
busy=$(awk -v cores="$(nproc)" '{ print ($1 > cores) ? 1 : 0 }' /proc/loadavg)
load_before=$(cut -d' ' -f1 /proc/loadavg)
fail() {
  echo "$1"
  if [ "$busy" = 1 ]; then
    echo "skipped: the machine was busy before the show (load $load_before on $(nproc) cores)"
    exit 77
  fi
  exit 1
}

record_start() {
  parec -d "$VOSTREL_SINK.monitor" --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=100 >"$1" &
  recorder=$!
  sleep 0.5
}
record_stop() {
  sleep 1  # what the sink still holds
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  recorder=""
}

record_start "$workdir/show.raw"
status=0
timeout 150 "$show" || status=$?
record_stop
[ "$status" = 0 ] || { echo "the show exited with $status"; exit 1; }  # never excused

for _ in 1 2; do (while :; do :; done) & load+=($!); done
record_start "$workdir/control.raw"
pacat --raw --format=s16le --rate=44100 --channels=2 "$workdir/music.raw"
record_stop
for pid in "${load[@]}"; do kill "$pid"; done
load=()

show_line=$("$check" "$workdir/show.raw" "$workdir/music.raw" "$VOSTREL_SOUND_SERVER show")
control_line=$("$check" "$workdir/control.raw" "$workdir/music.raw" "$VOSTREL_SOUND_SERVER control")
echo "$show_line"
echo "$control_line"
runs() { sed -E 's/.*dropouts ([0-9-]+) runs.*/\1/' <<<"$1"; }
matched() { sed -E 's/.*matched ([0-9]+)\/([0-9]+).*/\1 \2/' <<<"$1"; }
read -r got total <<<"$(matched "$show_line")"
[ "$(runs "$show_line")" -le "$(runs "$control_line")" ] ||
  fail "the show dropped out more than the control"
# The music in place, window by window; the bleat, mixed in over 1.7 s, takes about 3% away.
[ "$got" -ge $(( total * 95 / 100 )) ] || fail "the recording is not the music"
echo "show on $VOSTREL_SOUND_SERVER ok"
