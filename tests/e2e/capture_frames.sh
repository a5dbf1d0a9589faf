#!/bin/sh
# Frame n of a capture shows the show at n * 1000 / fps ms, in every mode: the
# PNG of frame 306 at 60 fps is the single-frame capture of 5100 ms byte for
# byte (so are the first and the last), and each frame of the video of the same stretch is closest to the PNG
# with its own number, not to its neighbours' (the figure turns a full circle
# per pattern here, so neighbouring frames differ). The video is written to a
# name that starts with a dash, which ffmpeg must still take as a file name.
# usage: capture_frames.sh CAPTURE-EXECUTABLE WORK-DIR
set -eu
capture=$(realpath "$1")
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail() { echo "FAIL: $*"; exit 1; }

"$capture" --from 5000 --to 5250 --size 320x180 --out frames
[ "$(ls frames | wc -l)" -eq 15 ] || fail "expected frames 300 to 314"
# The frames are compressed side by side on worker threads: the first, a middle
# and the last one are each the file a capture of that moment alone writes.
for at in 5000:300 5100:306 5233.333333333333:314; do
  "$capture" --at "${at%:*}" --size 320x180 --out at.png
  cmp "frames/frame_00${at#*:}.png" at.png || fail "frame ${at#*:} is not the show at ${at%:*} ms"
done

# Multisampling changes the picture, not its size; the live show keeps its format.
"$capture" --at 5100 --size 320x180 --msaa 4 --out msaa.png
[ "$(identify -format %wx%h msaa.png)" = 320x180 ] || fail "--msaa 4 changed the size"
if cmp -s msaa.png at.png; then fail "--msaa 4 drew the same pixels as none"; fi

"$capture" --from 5000 --to 5250 --size 320x180 --out -stretch.mp4
frames=$(ffprobe -v error -select_streams v -show_entries stream=nb_frames -of csv=p=0 ./-stretch.mp4)
[ "$frames" -eq 15 ] || fail "the video has $frames frames, not 15"

# Mean PSNR of the video's frames against the PNGs numbered from START.
psnr_from() {
  ffmpeg -nostdin -v info -i ./-stretch.mp4 -framerate 60 -start_number "$1" -i frames/frame_%05d.png \
    -lavfi "[0:v]scale=in_color_matrix=bt709:in_range=tv,format=rgb24[v];[1:v]format=rgb24[p];[v][p]psnr=shortest=1" \
    -f null - 2>&1 | sed -n 's/.*PSNR.*average:\([0-9.inf]*\).*/\1/p'
}
in_step=$(psnr_from 300)
late=$(psnr_from 301)
echo "PSNR of the video against the PNGs: in step $in_step dB, one frame late $late dB"
awk "BEGIN { exit !($in_step > 30 && $in_step > $late + 3) }" ||
  fail "the video's frames are not the PNGs of the same numbers"
