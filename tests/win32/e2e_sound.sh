#!/usr/bin/env bash
# The Windows program's sound under Wine, through a real sound server: a
# private PulseAudio with a null sink, whose monitor is recorded while the
# show plays to its end (e2e_show.sh ... whole). The music must be heard for
# its whole length, once. Run inside tests/e2e/xvfb-session.sh.
#
#   e2e_sound.sh VOSTREL_EXE SHOTS_DIR
set -euo pipefail
exe=$1 shots=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work PULSE_RUNTIME_PATH=$work/pulse
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  -L "module-null-sink sink_name=out rate=44100" -L module-native-protocol-unix >"$work/pa.log" 2>&1 &
pa=$!
trap 'kill $pa ${rec:-} 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 600); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null || { echo "FAIL: no sound server" >&2; exit 1; }
parec -d out.monitor --format=s16le --rate=44100 --channels=2 >"$work/played.raw" &
rec=$!

"$here/e2e_show.sh" "$exe" "$shots" whole
sleep 1
kill "$rec"
wait "$rec" 2>/dev/null || true
mkdir -p "$shots"
sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/played.raw" -n spectrogram -x 1200 -y 300 \
  -o "$shots/played-spectrogram.png"

# From the first to the last sample above -50 dBFS: the music's 57.1 s, less
# its fade to silence. On a loaded machine the output runs dry at times; the
# show waits for the sound (it follows the device's played count), so such
# dropouts lengthen what is heard and are taken off, counted and reported.
# The bounds are the faults', not the machine's: a show cut short by more than
# the fade, or music that plays on or again (twice its length is 114 s); the
# short dropouts that stay in the figure on a busy machine are far inside them.
/usr/bin/python3 - "$work/played.raw" <<'PY'
import array, sys
samples = array.array("h")
samples.frombytes(open(sys.argv[1], "rb").read())
left = samples[0::2]
loud = [i for i, x in enumerate(left) if abs(x) > 100]
if not loud:
    sys.exit("FAIL: nothing was heard")
first, last = loud[0], loud[-1]
run, gaps, silent = 0, 0, 0
for x in left[first:last]:
    if x == 0:
        run += 1
    else:
        if run > 441:
            gaps += 1
            silent += run
        run = 0
heard = (last - first - silent) / 44100
print(f"heard {heard:.3f} s of music from {first / 44100:.3f} s; "
      f"{gaps} dropouts over 10 ms, {silent / 44100:.3f} s in all")
if not 53.0 <= heard <= 80.0:
    sys.exit(f"FAIL: the music was heard for {heard:.3f} s, not its 57 s")
PY
