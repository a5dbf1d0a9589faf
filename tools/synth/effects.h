#pragma once
// The send effects and the master bus: a ping-pong echo on the row grid, a
// room reverb, and the limiter that keeps the mix under its ceiling.
#include "tools/synth/instruments.h"
#include "tools/synth/score.h"

namespace synth {

// Replaces `bus` (the summed sends) by its echoes. Settings: rows (delay time in
// rows, so every echo lands on the grid), feedback, tone (Hz of the feedback lowpass).
void PingPongDelay(const Settings& settings, int row_samples, int rate, StereoBuffer& bus);

// Replaces `bus` by its reverberation: eight damped combs and four allpasses per
// side, tuned apart for width. Settings: size (0..1), damp (0..1), predelay (s), lowcut (Hz).
void Reverb(const Settings& settings, int rate, StereoBuffer& bus);

// Look-ahead peak limiter: the gain is lowered before a peak arrives, so no
// sample exceeds `ceiling_db`, and recovers over `release` seconds.
void Limit(StereoBuffer& mix, double ceiling_db, double release, int rate);

}  // namespace synth
