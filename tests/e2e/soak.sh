#!/usr/bin/env bash
# One whole show with 100 F1 toggles and no sound device (SDL's dummy driver):
# no crash, nothing that a window leaves behind (threads, open descriptors, X
# resources, memory), the clock locked to the music, and the show ending by
# itself when its music ends, exit code 0.
#
#   soak.sh CLOCK-PROBE SOAK-CHECK.py MUSIC.mp3
#
# CLOCK-PROBE is the program with a probe that logs every window and frame;
# SOAK-CHECK.py reads that log and the readings taken after each toggle.
# From the environment: SWAP_COUNTER counts the frames, so that F1 is held until
# the show has seen it; X_RESOURCES lists a client's X resources.
source "$(dirname "$0")/dialog_lib.sh"
probe=$1
check=$2
music=$3
toggles=100
export SDL_AUDIODRIVER=dummy

# dialog_lib starts $VOSTREL without arguments: give it the log file this way.
# The probe holds the show's end until the last toggle's window has opened.
VOSTREL=$workdir/probe
printf '#!/bin/sh\nexec "%s" "%s" %d\n' "$probe" "$workdir/probe.log" $((toggles + 1)) >"$VOSTREL"
chmod +x "$VOSTREL"

windows_opened() { grep -c '^window ' "$workdir/probe.log" 2>/dev/null || true; }

# The show window of the given generation: waits for the probe to report it,
# then for a visible window of the program other than the previous one.
show_window() {
  local generation=$1 previous=$2 deadline=$((SECONDS + 120))
  # (The probe holds the show's end until the last toggle: a toggle that never
  # comes would keep it running, so the wait has a deadline of its own.)
  until [ "$(windows_opened)" -ge "$generation" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before window $generation"
    [ "$SECONDS" -lt "$deadline" ] || fail "no window $generation within two minutes of the toggle"
    sleep 0.02
  done
  deadline=$((SECONDS + 120))
  while [ "$SECONDS" -lt "$deadline" ]; do
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      [ "$w" != "$previous" ] && [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$SHOW_TITLE" ] &&
        { echo "$w"; return 0; }
    done
    sleep 0.02
  done
  return 1
}

# What a window holds that a released window gives back: the process's
# threads, its open descriptors, and the X resources of the connection that
# owns window $1, by type (X_RESOURCES, from the environment). The colormaps
# are counted less the window's generation $2: SDL 2.26 leaves exactly one
# behind with every window it destroys (the window's own; the server frees
# them with the connection), so one a toggle is the allowance, and any more
# (the GL library's probe colormap when the library is reloaded, two a toggle
# in all) shows as a change.
counters() {
  local threads fds
  threads=$(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 | wc -l)
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l)
  echo "threads=$threads fds=$fds $("$X_RESOURCES" "$1" |
    awk -F= -v g="$2" '$1 == "COLORMAP" { $0 = "COLORMAP-generation=" ($2 - g) } 1' | tr '\n' ' ')"
}

start_vostrel
dialog=$(dialog_window)
press "$dialog" Return
started=$(date +%s.%N)
window=""
: >"$workdir/readings"
declare -A reference
for generation in $(seq "$toggles"); do
  window=$(show_window "$generation" "$window") || fail "no show window $generation"
  await_frames 3
  # Counted once the window draws. Windows 3 and 4, one of each mode after the
  # first ones' one-off set-up, hold what every later window of their mode
  # must hold exactly; a count that differs is read again until it settles,
  # for up to half a minute (a thread on its way out), and then fails.
  mode=$(awk -v g="$generation" '$1 == "window" && $2 == g {print $3}' "$workdir/probe.log")
  now=$(counters "$window" "$generation")
  if [ "$generation" -ge 5 ]; then
    settle=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$settle" ]; do
      [ "$now" = "${reference[$mode]}" ] && break
      sleep 0.5
      now=$(counters "$window" "$generation")
    done
  elif [ "$generation" -ge 3 ]; then
    reference[$mode]=$now
  fi
  echo "$generation $(awk '/^VmRSS/{print $2}' "/proc/$pid/status") $now" >>"$workdir/readings"
  if [ "$generation" -ge 5 ] && [ "$now" != "${reference[$mode]}" ]; then
    cat "$workdir/readings"
    fail "window $generation holds $(comm -13 <(tr ' ' '\n' <<<"${reference[$mode]}" | sort) \
      <(tr ' ' '\n' <<<"$now" | sort) | xargs), the first window of its kind held" \
      "$(comm -23 <(tr ' ' '\n' <<<"${reference[$mode]}" | sort) <(tr ' ' '\n' <<<"$now" | sort) | xargs)"
  fi
  press "$window" F1
done
# The last toggle's window: seen in the probe's log only, for when the music
# ended before it, the show leaves at its first frame.
until [ "$(windows_opened)" -gt "$toggles" ]; do
  [ -s "$workdir/status" ] && fail "the program ended before the window of the last toggle"
  sleep 0.02
done
toggled=$(date +%s.%N)

# Nothing more is pressed: the show must end by itself with its music.
status=$(exit_code 180)
ended=$(date +%s.%N)
[ "$status" = 0 ] || fail "exit code $status"

music_seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$music")
awk -v s="$started" -v t="$toggled" -v e="$ended" \
  'BEGIN { printf "%d toggles in %.1f s; the show ended %.1f s after Enter\n", '"$toggles"', t - s, e - s }'
echo "counters of window $toggles: $(tail -1 "$workdir/readings" | cut -d' ' -f3-)"
/usr/bin/python3 "$check" "$workdir/probe.log" "$workdir/readings" "$toggles" "$music_seconds" ||
  fail "see above"
echo "soak ok"
