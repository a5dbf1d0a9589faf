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
out=$("$bench" --server --seconds 10)
echo "$out"
summary=$(grep '^summary:' <<<"$out")
p5=$(sed -nE 's/.*picture behind heard sound mean [+-][0-9.]+ \/ p5 ([+-][0-9.]+) .*/\1/p' <<<"$summary")
[ -n "$p5" ] || { echo "no lag figures in the summary"; exit 1; }
# A few milliseconds either way is the recorder's own timing.
awk -v p5="$p5" 'BEGIN { exit !(p5 >= -25) }' ||
  { echo "the picture ran ahead of the sound: p5 $p5 ms"; exit 1; }
echo "picture on the sound: p5 $p5 ms"
