#pragma once
// Turns a score into the finished stereo mix, as 16-bit samples.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/synth/score.h"

namespace synth {

// Interleaved left/right samples, exactly score.TotalSamples() frames long.
// A non-empty `solo` plays that track alone (with its echo and room), for mixing.
std::vector<int16_t> RenderScore(const Score& score, const std::string& solo = "");

}  // namespace synth
