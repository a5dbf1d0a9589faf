"""Reads the clock probe's log and the readings of a soak run.

  soak_check.py PROBE-LOG READINGS TOGGLES MUSIC-SECONDS

Checks that every toggle made a window in the other mode, that the music never
restarted and ran at the wall clock's pace, that DemoClock followed the music
exactly within each window and lost no more than the time between two windows
at each toggle, that the last frame came with the end of the music, and that
resident memory did not grow the way a leak at every toggle makes it grow.
(The exact counts of threads, descriptors and X resources are checked by
soak.sh as it reads them.) Prints the figures; exit code 1 on any failure.
"""
import sys

probe_log, rss_log, toggles, music_seconds = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)


# (generation, fullscreen); (generation, wall, music, clock, spread of the wall time)
windows, frames, held_at = [], [], None
with open(probe_log) as log:
    for line in log:
        fields = line.split()
        if fields[0] == "window":
            windows.append((int(fields[1]), fields[2] == "1"))
        elif fields[0] == "frame":
            frames.append((int(fields[1]), float(fields[2]), float(fields[3]), float(fields[4]), float(fields[5])))
        elif fields[0] == "held":
            held_at = float(fields[2])

check(len(windows) == toggles + 1, f"{len(windows)} windows, want {toggles + 1}")
for (_, before), (generation, after) in zip(windows, windows[1:]):
    check(before != after, f"window {generation} kept the mode of the one before")
check(len(frames) > 0, "no frames")
if failures:
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)

# The music: never backwards (a restart would show here), at the wall clock's
# pace while it plays (when the toggles outlast it, the probe holds its end).
# A frame's wall time is known to within its spread, the time the position
# took to read (a preemption there is no fault of the music). An output thread
# starved on a busy machine holds its position for a moment and catches up;
# a skip or a pause at a window change lasts as long as the change, and a pause
# at every change bends the slope.
check(all(b[2] >= a[2] for a, b in zip(frames, frames[1:])), "the music time went backwards")
playing = [f for f in frames if held_at is None or f[1] < held_at]
wall0, music0 = playing[0][1], playing[0][2]
xs = [f[1] - wall0 for f in playing]
ys = [f[2] - music0 for f in playing]
n = len(xs)
mean_x, mean_y = sum(xs) / n, sum(ys) / n
slope = sum((x - mean_x) * (y - mean_y) for x, y in zip(xs, ys)) / sum((x - mean_x) ** 2 for x in xs)
strays = [abs(y - (mean_y + slope * (x - mean_x))) - f[4] / 2 for x, y, f in zip(xs, ys, playing)]
residual = max(strays)
worst = playing[strays.index(residual)]
check(abs(slope - 1) < 0.005, f"music runs at {slope:.4f} x the wall clock")
check(residual < 250, f"music strays {residual:.1f} ms from a straight line in wall time, at music "
      f"{worst[2]:.1f} ms in window {worst[0]} (its wall time read within {worst[4]:.3f} ms)")

# DemoClock: music time minus clock is the lag. It must not move, within a
# window nor across a toggle: the new window takes up the clock from the last
# frame of the old one, so the music time the toggle took is not lost.
lag_jumps, worst_in_window, worst_at_toggle = [], 0.0, 0.0
for a, b in zip(frames, frames[1:]):
    lag_a, lag_b = a[2] - a[3], b[2] - b[3]
    if a[0] == b[0]:
        worst_in_window = max(worst_in_window, abs(lag_b - lag_a))
    else:
        lag_jumps.append(lag_b - lag_a)
        worst_at_toggle = max(worst_at_toggle, abs(lag_b - lag_a))
check(worst_in_window < 1e-3, f"the clock moved {worst_in_window:.6f} ms away from the music within a window")
check(worst_at_toggle < 1e-3, f"a toggle moved the clock {worst_at_toggle:.6f} ms away from the music")
check(len(lag_jumps) == toggles, f"{len(lag_jumps)} window changes in the frames, want {toggles}")

last_music = frames[-1][2] / 1000
check(abs(last_music - music_seconds) < 0.3,
      f"last frame at music {last_music:.3f} s, the music lasts {music_seconds:.3f} s")

# Memory. A leak at every toggle raises the floor of the readings, the lowest
# reading of each block of ten toggles, block after block. The allocator and the
# GL driver grow and shrink in steps instead (up to 9 MB seen), which come and
# go, or come once: the floor then rises once and stays, and creeps by a few
# KiB. So: a failure when the floor of every block from the second on is more
# than 64 KiB above the one before (a window's back buffer alone is megabytes).
rss = {}
with open(rss_log) as log:
    for line in log:
        generation, kib = line.split()[:2]
        rss[int(generation)] = int(kib)
block = 10
floors = [min(rss[g] for g in range(first, first + block)) for first in range(1 + block, toggles + 1, block)]
rising = all(b - a > 64 for a, b in zip(floors, floors[1:]))
check(not rising,
      f"the floor of resident memory rose in every block of {block} toggles: "
      + " -> ".join(str(f) for f in floors) + " KiB")
wall_seconds = (playing[-1][1] - wall0) / 1000
print(f"frames while the music played: {n} in {wall_seconds:.1f} s ({n / wall_seconds:.0f} per second)")
print(f"music vs wall clock: slope {slope:.5f}, largest straying {residual:.2f} ms")
print(f"clock vs music within windows: largest change of lag {worst_in_window:.2e} ms")
print(f"lag change at a toggle: largest {worst_at_toggle:.2e} ms; total lag at the end {frames[-1][2] - frames[-1][3]:.0f} ms "
      f"(first frame {frames[0][2] - frames[0][3]:.0f} ms)")
print(f"last frame at music {last_music:.3f} s of {music_seconds:.3f} s")
print(f"VmRSS: toggle 1 {rss[1]} KiB; lowest of each {block} toggles from {block + 1} on: "
      + " ".join(str(f) for f in floors) + " KiB")
if held_at is not None:
    print(f"the music ended before the last toggle; the show held its end for {(frames[-1][1] - held_at) / 1000:.1f} s")
if failures:
    print("VmRSS after each toggle (KiB): " + " ".join(str(rss[g]) for g in sorted(rss)))
    print("\n".join("FAIL: " + f for f in failures))
    sys.exit(1)
