#!/bin/sh
# The whole show through vostrel-capture: numbered PNGs (one per frame that
# starts before the music ends) and a video with the music.
# usage: show_capture_modes.sh CAPTURE-EXECUTABLE WORK-DIR MUSIC-SECONDS
set -eu
capture=$1
work=$2
music=$3
rm -rf "$work" && mkdir -p "$work"

"$capture" --fps 2 --size 64x48 --out "$work/frames"
count=$(ls "$work/frames" | grep -c '^frame_[0-9]*\.png$')
expected=$((music * 2))
echo "$count frames for $music s at 2 fps"
[ "$count" -eq "$expected" ] || { echo "expected $expected frames"; exit 1; }
[ -s "$work/frames/frame_00000.png" ] && [ -s "$work/frames/frame_$(printf %05d $((expected - 1))).png" ]

"$capture" --fps 5 --size 64x48 --out "$work/show.mp4"
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/show.mp4" | sort | tr '\n' ' ')
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/show.mp4")
echo "video streams: $streams, $duration s"
[ "$streams" = "audio video " ] || { echo "expected one audio and one video stream"; exit 1; }
# Frames start before the end of the music: the video is its length rounded up
# to a whole frame (0.2 s at 5 fps).
awk "BEGIN { exit !($duration >= $music && $duration < $music + 0.21) }" || {
  echo "video length $duration s is not the music's $music s"
  exit 1
}

# An odd size cannot be encoded: refused before anything runs.
if "$capture" --fps 5 --size 65x48 --out "$work/odd.mp4" 2>/dev/null; then
  echo "odd video size accepted"
  exit 1
fi
