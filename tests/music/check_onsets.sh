#!/usr/bin/env bash
# Strong onsets of the music must sit on the row grid (1000/7 ms): runs aubio's
# onset detector over the rendered PCM and counts the onsets within 8 ms of a
# row. Passes at 90 % or more. Usage: check_onsets.sh MUSIC.wav
set -euo pipefail
pcm=$1
command -v aubioonset >/dev/null || { echo "aubioonset missing (package aubio-tools)"; exit 1; }
aubioonset -i "$pcm" | awk '
  {
    ms = $1 * 1000.0
    row = 1000.0 / 7.0
    off = ms - row * int(ms / row + 0.5)
    if (off < 0) off = -off
    total++
    if (off <= 8.0) near++
    if (off > 8.0 && shown < 15) { printf "  off the grid: %.1f ms (row %.2f, %.1f ms away)\n", ms, ms / row, off; shown++ }
  }
  END {
    if (total == 0) { print "no onsets detected"; exit 1 }
    printf "onsets: %d detected, %d within 8 ms of a row: %.1f %%\n", total, near, 100.0 * near / total
    exit (near >= 0.9 * total) ? 0 : 1
  }'
