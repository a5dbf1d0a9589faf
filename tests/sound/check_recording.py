#!/usr/bin/python3
"""Compares a recording of a sink's monitor with the music that was played into it.

usage: check_recording.py RECORDING.raw MUSIC.raw LABEL [ENDED_AT STALLS]

Both are 16-bit stereo at 44100 Hz. Prints one line: the runs of exact digital
silence inside the music (the music is dithered, so any is a dropout) and their
total length, and how much of the music the recording matched window by window:
at its place, or later by no more than the dropouts before it held. Exits 0; the caller compares the figures.

With ENDED_AT (when the recorder was stopped, seconds since the epoch) and
STALLS (machine_stalls' notes), the line also says how many of the dropouts fell
while the machine itself stood still.
"""
import sys

import numpy as np

RATE = 44100
MIN_RUN = 16          # frames of exact silence that count as a dropout
WINDOW = RATE // 10   # 100 ms windows for the content check
# A recording's frame is placed in time back from the moment its recorder
# stopped: later by what the recorder still held (100 ms), or earlier by what
# the monitor held back. A dropout this near a stall of the machine is its.
STALL_NEAR = 0.5


def frames(path):
    data = np.fromfile(path, dtype='<i2')
    return data[: len(data) // 2 * 2].reshape(-1, 2).astype(np.float64)


def start_offset(rec, ref):
    """Recording frame at which the music's first frame lies (cross-correlation of
    four seconds of the music, from its second second on, with the recording's
    first twenty-five)."""
    skip = RATE
    head = ref[skip: skip + 4 * RATE, 0] + ref[skip: skip + 4 * RATE, 1]
    body = rec[: 25 * RATE, 0] + rec[: 25 * RATE, 1]
    n = 1
    while n < len(body) + len(head):
        n *= 2
    corr = np.fft.irfft(np.fft.rfft(body, n) * np.conj(np.fft.rfft(head, n)), n)
    return int(np.argmax(corr[: len(body)])) - skip


def silent_runs(section):
    """(start, length) of each run of exact silence at least MIN_RUN frames long."""
    zero = np.all(section == 0, axis=1).astype(np.int8)  # NaN (not recorded) is not zero
    edges = np.diff(np.concatenate(([0], zero, [0])))
    starts = np.flatnonzero(edges == 1)
    lengths = np.flatnonzero(edges == -1) - starts
    return starts[lengths >= MIN_RUN], lengths[lengths >= MIN_RUN]


def dropouts(runs, ref_runs):
    """(start, length) of each silent run the music does not have there."""
    ref_starts = set(ref_runs[0].tolist())
    return [(start, run) for start, run in zip(*runs) if start not in ref_starts]


def dropout_frames_before(length, dropped):
    """For each frame of a section `length` long, the frames of the dropouts
    that began before it."""
    before = np.zeros(length + 1, dtype=np.int64)
    for start, run in dropped:
        before[start + 1:] += run
    return before[:length]


def machine_stalls(path):
    """(begin, end) of each stall the watcher noted; None where it could not watch."""
    with open(path) as notes:
        lines = notes.read().split("\n")
    if "unavailable" in lines:
        return None
    return [tuple(map(float, line.split()[:2])) for line in lines if line.strip()]


def in_stalls(dropouts, recorded, ended_at, stalls):
    """How many of the dropouts (recording frames) fell near a stall."""
    times = [ended_at - (recorded - frame) / RATE for frame in dropouts]
    return sum(any(begin - STALL_NEAR <= t <= end + STALL_NEAR for begin, end in stalls)
               for t in times)


def best_correlation(want, got):
    """The highest normalised correlation of `want` with a stretch of `got` as
    long as it, over every start within `got`; at one start, a dot product."""
    lags = len(got) - len(want) + 1
    if lags <= 0:
        return 0.0
    want_energy = np.sum(want * want)
    if lags == 1:
        return np.sum(want * got) / np.sqrt(want_energy * np.sum(got * got) + 1e-9)
    n = 1
    while n < len(got) + len(want):
        n *= 2
    dots = sum(np.fft.irfft(np.fft.rfft(got[:, ch], n) * np.conj(np.fft.rfft(want[:, ch], n)), n)[:lags]
               for ch in range(2))
    energy = np.concatenate(([0.0], np.cumsum(np.sum(got * got, axis=1))))
    got_energy = energy[len(want): len(want) + lags] - energy[:lags]
    return float(np.max(dots / np.sqrt(want_energy * got_energy + 1e-9)))


def main():
    rec, ref, label = frames(sys.argv[1]), frames(sys.argv[2]), sys.argv[3]
    recorded = len(rec)
    offset = start_offset(rec, ref)
    padded = 0
    if offset < 0:  # the music started before the recording: its first frames are not there
        padded = -offset
        rec = np.concatenate((np.full((padded, 2), np.nan), rec))
        offset = 0
    section = rec[offset: offset + len(ref)]
    runs = silent_runs(section)
    ref_runs = silent_runs(ref)
    lost = dropouts(runs, ref_runs)
    dropped = dropout_frames_before(len(section), lost)
    # A window matches when the recording there is the music (correlation
    # above 0.9) at its place, or later by no more than the dropouts before it
    # held: a server that ran dry may play on from where it stopped, and that
    # dropout is counted once, above, not again in every window after it.
    # Anything else out of place (skipped, repeated, garbled) does not match.
    matched = total = 0
    for begin in range(0, len(ref) - WINDOW, WINDOW):
        want = ref[begin: begin + WINDOW]
        got = section[begin: begin + WINDOW] if begin + WINDOW <= len(section) else None
        if np.sum(want * want) < 1e3 or (got is not None and np.isnan(got).any()):
            continue
        total += 1
        if got is not None:
            later = rec[offset + begin: offset + begin + WINDOW + dropped[begin]]
            matched += best_correlation(want, later) > 0.9
    stalled = ""
    if len(sys.argv) == 6:
        stalls = machine_stalls(sys.argv[5])
        in_file = [offset + start - padded for start, _ in lost]
        stalled = (", the machine's stalls not watched" if stalls is None else
                   f", {in_stalls(in_file, recorded, float(sys.argv[4]), stalls)} "
                   f"as the machine stood still")
    print(f"{label}: dropouts {len(runs[1]) - len(ref_runs[1])} runs "
          f"{1000 * (runs[1].sum() - ref_runs[1].sum()) / RATE:.1f} ms{stalled}; "
          f"matched {matched}/{total} windows; music at recording frame {offset}; "
          f"recorded {len(section) / RATE:.2f} of {len(ref) / RATE:.2f} s")


main()
