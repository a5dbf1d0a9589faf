// Conversion to the output format without a sound library: mono is doubled
// and another rate is resampled linearly. The length is the source's duration
// at the output rate, rounded down, as the positions of a stream rely on.

#include <algorithm>
#include <cstdint>

#include "platform/portable/pcm.h"

namespace platform {

std::optional<std::vector<std::int16_t>> ToOutputFormat(Pcm pcm, int rate) {
  if (pcm.channels < 1 || pcm.channels > 2 || pcm.rate <= 0 || rate <= 0) return std::nullopt;
  if (pcm.channels == 2 && pcm.rate == rate) return std::move(pcm.samples);

  const auto channels = static_cast<std::size_t>(pcm.channels);
  const std::size_t inFrames = pcm.samples.size() / channels;
  auto sample = [&](std::size_t frame, std::size_t channel) -> double {
    return pcm.samples[frame * channels + (channel < channels ? channel : 0)];
  };
  const std::uint64_t outFrames = static_cast<std::uint64_t>(inFrames) *
                                  static_cast<std::uint64_t>(rate) /
                                  static_cast<std::uint64_t>(pcm.rate);
  std::vector<std::int16_t> out(static_cast<std::size_t>(outFrames) * 2);
  const double step = static_cast<double>(pcm.rate) / rate;
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double at = static_cast<double>(i) * step;
    const auto first = std::min(static_cast<std::size_t>(at), inFrames - 1);
    const std::size_t second = std::min(first + 1, inFrames - 1);
    const double weight = at - static_cast<double>(first);
    for (std::size_t c = 0; c < 2; ++c) {
      const double value = sample(first, c) * (1 - weight) + sample(second, c) * weight;
      out[i * 2 + c] = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
    }
  }
  return out;
}

}  // namespace platform
