#!/usr/bin/env bash
# The real program, started as a user starts it (its dialog, Enter: the show
# fullscreen at 1024x768), judged from outside by the meter: its picture on
# the screen against the music the sound server played, slice by slice.
#
#   picture_on_the_sound.sh AV_METER PROGRAM [PRELOAD]
#
# Run inside xvfb-session.sh --mode 1024x768@60 and a sound session. PRELOAD
# (e.g. the swap pacer) is loaded into the program.
#
# The lag must be flat and near the sound: every twentieth of the show the
# meter could read within max_slice ms, the twentieths within max_swing ms of
# each other, the whole show within max_mean ms. A picture that follows a
# clock of its own drifts from the sound and back: PipeWire's reports taken
# one at a time made a sawtooth from 42 ms ahead to 15 ms (twentieths 27 ms
# apart). A healthy program keeps its twentieths within 2 ms of each other.
# The bounds are wider than the figures docs/performance.md holds the program
# to, so that a loaded machine never fails a healthy run; one more run is made
# when the first is outside: a program that is off is off in both.
set -euo pipefail
meter=$1
program=$2
preload=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

max_slice=12
max_swing=10
max_mean=8
min_slices=12

for run in 1 2; do
  out=$("$meter" --rect 0,0,1024,768 --start "$here/start_show.sh" --limit 150 \
        --label "${VOSTREL_SOUND_SERVER:-server}" -- env LD_PRELOAD="$preload" "$program") || {
    echo "$out"
    echo "FAIL: the meter could not measure the show"
    exit 1
  }
  echo "$out"
  summary=$(grep '^summary:' <<<"$out")
  verdict=$(awk -v max_slice="$max_slice" -v max_swing="$max_swing" -v max_mean="$max_mean" \
                -v min_slices="$min_slices" '
    {
      match($0, /sound mean [+-][0-9.]+/); mean = substr($0, RSTART + 11, RLENGTH - 11) + 0
      split(substr($0, index($0, "twentieths: ") + 12), slices, " ")
      read = 0; off = ""; low = 1e9; high = -1e9
      for (k = 1; k <= 20; k++) {
        if (slices[k] ~ /nan/) continue
        read++
        v = slices[k] + 0
        if (v < low) low = v
        if (v > high) high = v
        if (v > max_slice || v < -max_slice) off = off sprintf(" %d (%+.1f ms)", k, v)
      }
      if (read < min_slices) print "unread: only " read " of 20 twentieths read"
      else if (off != "") print "off: twentieths" off " beyond +-" max_slice " ms"
      else if (high - low > max_swing) printf "off: the twentieths swing over %.1f ms (%+.1f to %+.1f), more than %d\n", high - low, low, high, max_swing
      else if (mean > max_mean || mean < -max_mean) print "off: mean " mean " ms beyond +-" max_mean " ms"
      else printf "ok: mean %+.1f ms, %d twentieths within %+.1f to %+.1f ms\n", mean, read, low, high
    }' <<<"$summary")
  echo "run $run: $verdict"
  case "$verdict" in
    ok:*) exit 0 ;;
  esac
done
echo "FAIL: the picture is off the sound in both runs"
exit 1
