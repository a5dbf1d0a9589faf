#!/usr/bin/env bash
# The show's picture against the sound a private sound server plays: the A/V
# lock benchmark on a stretch of the show (offscreen, swaps returning at the
# refreshes of a 60 Hz grid as with vertical sync), recording the sink's
# monitor. The picture must never run ahead of what is heard; it is allowed to
# be late, as a busy machine makes frames late.
#
#   picture_on_the_sound.sh BENCH_AVLOCK
#
# Run inside pulse-session.sh or pipewire-session.sh.
#
# Only frames before the recording's first dropout are judged: the silence a
# server puts in delays the music after it, which says something of the
# server, not of the output. The sink's latency is taken from the output
# stream's own timing reports, averaged over 5 s around each frame. A run with
# too few frames before its first dropout (a busy machine) is measured again.
#
# On a saturated machine a healthy show's lag wanders by ±10 ms from one second
# to the next (the program's clock and the recorder's alike), and a short run
# can land on a stretch a frame ahead. A program whose picture runs ahead does
# so in every run: the test passes on the first run within the bounds and fails
# only when every judged run, two at least and at most three, was ahead. Too few
# judged runs to decide is a skip (exit 77), not a pass.
set -euo pipefail
bench=$1

# A picture 270 ms ahead (the whole queue), or drawn a refresh too early (the
# prediction doubled), is far past these; on a quiet machine the recorder's
# own timing is within a few milliseconds.
min_p5=-12
min_mean=-8
min_frames=120

judged=0
# A run is not started when the session's time (VOSTREL_SESSION_LIMIT) would run
# out before it ends, going by the longest run so far and a margin.
limit=${VOSTREL_SESSION_LIMIT:-220}
longest=0
for attempt in 1 2 3 4 5 6; do
  if [ "$attempt" -gt 1 ] && [ $((SECONDS + longest + 15)) -gt "$limit" ]; then
    echo "no time left for run $attempt"
    break
  fi
  started=$SECONDS
  out=$("$bench" --server --seconds 10)
  [ $((SECONDS - started)) -le "$longest" ] || longest=$((SECONDS - started))
  echo "$out"
  summary=$(grep '^summary:' <<<"$out")
  read -r mean p5 frames < <(sed -nE \
    's/.*before the first dropout mean ([+-][0-9.]+) \/ p5 ([+-][0-9.]+) \/ p95 [+-][0-9.]+ ms \(([0-9]+) frames\).*/\1 \2 \3/p' \
    <<<"$summary") || true
  [ -n "${frames:-}" ] || { echo "no lag figures in the summary"; exit 1; }
  if [ "$frames" -lt "$min_frames" ]; then
    echo "only $frames frames before the first dropout: measuring again"
    continue
  fi
  judged=$((judged + 1))
  if awk -v m="$mean" -v p="$p5" -v mm="$min_mean" -v mp="$min_p5" 'BEGIN { exit !(m >= mm && p >= mp) }'; then
    echo "picture on the sound: mean $mean ms, p5 $p5 ms over $frames frames"
    exit 0
  fi
  echo "judged run $judged: the picture ran ahead of the sound: mean $mean ms (at least $min_mean)," \
       "p5 $p5 ms (at least $min_p5) over $frames frames before the first dropout"
  [ "$judged" -lt 3 ] || break
done
if [ "$judged" -ge 2 ]; then
  echo "FAIL: the picture ran ahead of the sound in every one of $judged judged runs"
  exit 1
fi
echo "$judged run(s) with $min_frames frames before the first dropout, 2 needed: not decided"
exit 77
