#pragma once
// Turns a score into the finished stereo mix, as 16-bit samples.
#include <cstdint>
#include <vector>

#include "tools/synth/score.h"

namespace synth {

// Interleaved left/right samples, exactly score.TotalSamples() frames long.
std::vector<int16_t> RenderScore(const Score& score);

}  // namespace synth
