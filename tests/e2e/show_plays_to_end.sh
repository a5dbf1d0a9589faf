#!/bin/sh
# Runs the show and checks that it ends by itself, with exit code 0, about when
# its music ends: not at once (the clock and the end test follow the music) and
# not much later. Without a sound device the audio layer's silent output keeps
# the time. usage: show_plays_to_end.sh SHOW-EXECUTABLE MUSIC-SECONDS
set -u
show=$1
music=$2
start=$(date +%s.%N)
SDL_VIDEODRIVER=offscreen timeout 60 "$show"
status=$?
end=$(date +%s.%N)
elapsed=$(awk "BEGIN { printf \"%.2f\", $end - $start }")
echo "exit $status after $elapsed s for $music s of music"
[ "$status" -eq 0 ] || exit 1
awk "BEGIN { exit !($elapsed >= $music - 0.5 && $elapsed <= $music + 10) }" || {
  echo "the show did not end with its music"
  exit 1
}
