#!/usr/bin/env bash
# The show's picture against the sound a private sound server plays: the A/V
# lock benchmark on a stretch of the show (offscreen, frames at 60 a second),
# recording the sink's monitor. The picture must never run ahead of what is
# heard; it is allowed to be late, as a busy machine makes frames late.
#
#   picture_on_the_sound.sh BENCH_AVLOCK
#
# Run inside pulse-session.sh or pipewire-session.sh.
set -euo pipefail
bench=$1

# A measurement the machine disturbed (the server dropped out, or the recorder's
# reads came late) says little of the output: one more is taken then. A picture
# that runs ahead in a quiet run, or in two disturbed runs, fails.
for attempt in 1 2; do
  out=$("$bench" --server --seconds 10)
  echo "$out"
  summary=$(grep '^summary:' <<<"$out")
  p5=$(sed -nE 's/.*picture behind heard sound mean [+-][0-9.]+ \/ p5 ([+-][0-9.]+) .*/\1/p' <<<"$summary")
  [ -n "$p5" ] || { echo "no lag figures in the summary"; exit 1; }
  # A few milliseconds either way is the recorder's own timing.
  if awk -v p5="$p5" 'BEGIN { exit !(p5 >= -25) }'; then
    echo "picture on the sound: p5 $p5 ms"
    exit 0
  fi
  dropouts=$(sed -nE 's/.*dropouts ([0-9]+) .*/\1/p' <<<"$summary")
  residual=$(sed -nE 's/.*capture times p95 ([0-9.]+) ms off their line.*/\1/p' <<<"$out")
  if [ "$attempt" = 1 ] && { [ "${dropouts:-0}" -gt 0 ] ||
                             awk -v r="${residual:-0}" 'BEGIN { exit !(r > 5) }'; }; then
    echo "the picture ran ahead (p5 $p5 ms) in a disturbed measurement" \
         "(dropouts $dropouts, capture times p95 $residual ms off their line): measuring again"
    continue
  fi
  echo "the picture ran ahead of the sound: p5 $p5 ms (dropouts ${dropouts:-?}," \
       "capture times p95 ${residual:-?} ms off their line)"
  exit 1
done
