#!/usr/bin/env bash
# Loudness and peaks of the shipped MP3: integrated loudness -16 to -12 LUFS,
# true peak at most -1 dBTP (ffmpeg's ebur128), no clipped samples (sox stats on
# the decoded stream), and the last pattern at least 20 dB below the climax
# (patterns 16 to 22). Usage: check_loudness.sh MUSIC.mp3
set -euo pipefail
mp3=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ffmpeg -hide_banner -nostats -i "$mp3" -af ebur128=peak=true -f null - 2>"$tmp/ebur128.txt"
integrated=$(awk '/^ *I:/ { v = $2 } END { print v }' "$tmp/ebur128.txt")
true_peak=$(awk '/^ *Peak:/ { v = $2 } END { print v }' "$tmp/ebur128.txt")

ffmpeg -hide_banner -nostats -loglevel error -i "$mp3" -c:a pcm_s16le "$tmp/music.wav"
sox "$tmp/music.wav" -n stats 2>"$tmp/stats.txt"
max_level=$(awk '/^Max level/ { print $3 }' "$tmp/stats.txt")
min_level=$(awk '/^Min level/ { print $3 }' "$tmp/stats.txt")
flat=$(awk '/^Flat factor/ { print $3 }' "$tmp/stats.txt")
frames=$(soxi -s "$tmp/music.wav")

# One pattern is 16 rows of 6300 samples.
rms() { sox "$tmp/music.wav" -n trim "$1"s "$2"s stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }
climax=$(rms $((16 * 100800)) $((6 * 100800)))
last=$(rms $((24 * 100800)) 100800)

echo "decoded frames: $frames"
echo "integrated loudness: $integrated LUFS (allowed -16 .. -12)"
echo "true peak: $true_peak dBTP (allowed <= -1)"
echo "sample levels: max $max_level, min $min_level, flat factor $flat (clipping would reach +-1 in runs)"
echo "RMS: climax (patterns 16-22) $climax dB, last pattern (24) $last dB"

awk -v i="$integrated" -v tp="$true_peak" -v mx="$max_level" -v mn="$min_level" -v flat="$flat" \
    -v climax="$climax" -v last="$last" 'BEGIN {
  ok = 1
  if (!(i >= -16 && i <= -12)) { print "FAIL: integrated loudness out of range"; ok = 0 }
  if (!(tp <= -1)) { print "FAIL: true peak above -1 dBTP"; ok = 0 }
  if (mx >= 0.9999 || mn <= -0.9999 || flat > 0) { print "FAIL: clipped samples"; ok = 0 }
  if (last == "-inf") last = -200
  if (!(last <= climax - 20)) { print "FAIL: last pattern not 20 dB below the climax"; ok = 0 }
  exit ok ? 0 : 1
}'
