#pragma once
// Decoded audio as the decoders deliver it, and its conversion to the one format
// the output mixes: interleaved 16-bit stereo at the output rate.

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

struct Pcm {
  int channels = 0;                   // 1 or 2
  int rate = 0;                       // frames per second
  std::vector<std::int16_t> samples;  // interleaved, channels per frame
};

// Stereo frames at `rate`; empty when the conversion is not possible.
std::optional<std::vector<std::int16_t>> ToOutputFormat(Pcm pcm, int rate);

}  // namespace platform
