#!/usr/bin/env bash
# One whole show with 100 F1 toggles and no sound device (SDL's dummy driver):
# no crash, resident memory flat after the first toggles, the clock locked to
# the music, and the show ending by itself when its music ends, exit code 0.
#
#   soak.sh CLOCK-PROBE SOAK-CHECK.py MUSIC.mp3
#
# CLOCK-PROBE is the program with a probe that logs every window and frame;
# SOAK-CHECK.py reads that log and the memory readings taken after each toggle.
source "$(dirname "$0")/dialog_lib.sh"
probe=$1
check=$2
music=$3
toggles=100
export SDL_AUDIODRIVER=dummy

# dialog_lib starts $VOSTREL without arguments: give it the log file this way.
VOSTREL=$workdir/probe
printf '#!/bin/sh\nexec "%s" "%s"\n' "$probe" "$workdir/probe.log" >"$VOSTREL"
chmod +x "$VOSTREL"

windows_opened() { grep -c '^window ' "$workdir/probe.log" 2>/dev/null || true; }

# The show window of the given generation: waits for the probe to report it,
# then for a visible window of the program other than the previous one.
show_window() {
  local generation=$1 previous=$2
  for _ in $(seq 500); do
    [ "$(windows_opened)" -ge "$generation" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before window $generation"
    sleep 0.02
  done
  [ "$(windows_opened)" -ge "$generation" ] || return 1
  for _ in $(seq 500); do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$w" != "$previous" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$SHOW_TITLE" ] &&
        { echo "$w"; return 0; }
    done
    sleep 0.02
  done
  return 1
}

start_vostrel
dialog=$(dialog_window)
press "$dialog" Return
started=$(date +%s.%N)
window=""
: >"$workdir/rss"
for generation in $(seq "$toggles"); do
  window=$(show_window "$generation" "$window") || fail "no show window $generation"
  kill -0 "$pid" 2>/dev/null || fail "the program ended during toggle $generation"
  echo "$generation $(awk '/^VmRSS/{print $2}' "/proc/$pid/status")" >>"$workdir/rss"
  # Held for a few frames: the show reads the key state once per frame, so a
  # press and release between two frames would go unseen.
  xdotool windowfocus --sync "$window" keydown F1 sleep 0.1 keyup F1 2>/dev/null ||
    fail "could not press F1 ($generation)"
done
show_window $((toggles + 1)) "$window" >/dev/null || fail "no show window after the last toggle"
toggled=$(date +%s.%N)

# Nothing more is pressed: the show must end by itself with its music.
for _ in $(seq 900); do
  [ -s "$workdir/status" ] && break
  sleep 0.1
done
[ -s "$workdir/status" ] || fail "the show did not end by itself"
ended=$(date +%s.%N)
status=$(cat "$workdir/status")
[ "$status" = 0 ] || fail "exit code $status"

music_seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$music")
awk -v s="$started" -v t="$toggled" -v e="$ended" \
  'BEGIN { printf "%d toggles in %.1f s; the show ended %.1f s after Enter\n", '"$toggles"', t - s, e - s }'
/usr/bin/python3 "$check" "$workdir/probe.log" "$workdir/rss" "$toggles" "$music_seconds" ||
  fail "see above"
echo "soak ok"
