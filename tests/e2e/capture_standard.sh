#!/bin/sh
# One second of the show at the capture's defaults, across the sound effect's
# cue (pattern 11.3, 25828.571 ms): 1920x1080 H.264 in 4:2:0 at exactly 60 fps,
# 60 frames, AAC of at least 192 kbit/s lasting as long as the video, and the
# effect heard over the music from the cue on.
# usage: capture_standard.sh CAPTURE-EXECUTABLE MUSIC-MP3 WORK-DIR
set -eu
capture=$1
music=$2
work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

"$capture" --from 25500 --to 26500 --out "$work/cue.mp4"

probe() {  # STREAM ENTRY
  ffprobe -v error -select_streams "$1" -show_entries "stream=$2" -of csv=p=0 "$work/cue.mp4"
}
video="$(probe v codec_name),$(probe v width)x$(probe v height),$(probe v pix_fmt),$(probe v r_frame_rate)"
echo "video: $video, $(probe v nb_frames) frames, $(probe v duration) s"
[ "$video" = "h264,1920x1080,yuv420p,60/1" ] || fail "video is $video"
[ "$(probe v nb_frames)" -eq 60 ] || fail "expected 60 frames"
echo "audio: $(probe a codec_name), $(probe a bit_rate) bit/s, $(probe a sample_rate) Hz, $(probe a channels) channels, $(probe a duration) s"
[ "$(probe a codec_name)" = aac ] || fail "audio is not AAC"
[ "$(probe a bit_rate)" -ge 192000 ] || fail "audio below 192 kbit/s"
awk "BEGIN { exit !($(probe a duration) > 0.98 && $(probe a duration) < 1.03) }" ||
  fail "audio does not last as long as the video"

# The same second of the music alone, and the RMS of both in two windows: just
# before the cue (25.50 to 25.80 s) they match, from just after it (25.90 to
# 26.40 s) the capture is much louder.
ffmpeg -v error -y -i "$work/cue.mp4" -vn "$work/capture.wav"
# (Seeking in the MP3 with ffmpeg is not sample-exact: decode it whole and cut.)
ffmpeg -v error -y -i "$music" "$work/music-whole.wav"
sox "$work/music-whole.wav" "$work/music.wav" trim 25.5 1
rms() {  # FILE START LENGTH
  sox "$1" -n trim "$2" "$3" stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
}
before_capture=$(rms "$work/capture.wav" 0 0.3)
before_music=$(rms "$work/music.wav" 0 0.3)
after_capture=$(rms "$work/capture.wav" 0.4 0.5)
after_music=$(rms "$work/music.wav" 0.4 0.5)
echo "RMS before the cue: capture $before_capture, music $before_music"
echo "RMS after the cue:  capture $after_capture, music $after_music"
awk "BEGIN { r = $before_capture / $before_music; exit !(r > 0.9 && r < 1.1) }" ||
  fail "the capture differs from the music before the cue"
awk "BEGIN { exit !($after_capture > 3 * $after_music) }" ||
  fail "the sound effect is not heard after its cue"
