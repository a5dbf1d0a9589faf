/*
 * Builds in-memory WAV files for the audio tests. Wav writes a 44-byte RIFF header for 44.1 kHz
 * stereo 16-bit PCM, then asks a callback for each frame and writes both samples little-endian.
 * ToneWav feeds it a 440 Hz sine at amplitude 8000. NoiseWav feeds it NoiseFrames, whose fixed
 * seed makes the noise the same on every run.
 */
#include "tests/sound/pulse_test_fixture.h"

#include <cmath>
#include <numbers>

namespace platform {

std::vector<std::uint8_t> Wav(
    std::uint32_t frames,
    const std::function<std::pair<std::int16_t, std::int16_t>(std::uint32_t)>& sample) {
  constexpr std::uint32_t kRate = 44100;
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + std::size_t{frames} * 4);
  // Writes the low `bytes` bytes of value, least significant first, as RIFF stores its numbers.
  const auto put = [&wav](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const auto tag = [&wav](const char* four) { wav.insert(wav.end(), four, four + 4); };
  tag("RIFF");
  // Counts everything after this field: 36 header bytes plus 4 a frame, so 44100 frames give
  // 176436.
  put(36 + frames * 4, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(2, 2);
  put(kRate, 4);
  // Byte rate is the 4 bytes of a frame, two 16-bit channels, times the rate.
  put(kRate * 4, 4);
  put(4, 2);
  put(16, 2);
  tag("data");
  put(frames * 4, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto [left, right] = sample(i);
    // The unsigned cast keeps the two's complement bits, so negative samples are written
    // correctly.
    put(static_cast<std::uint16_t>(left), 2);
    put(static_cast<std::uint16_t>(right), 2);
  }
  return wav;
}

std::vector<std::uint8_t> ToneWav(int seconds) {
  return Wav(44100 * static_cast<std::uint32_t>(seconds), [](std::uint32_t i) {
    const auto sample =
        static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / 44100));
    return std::pair{sample, sample};
  });
}

std::vector<std::int16_t> NoiseFrames(int seconds, int peak) {
  std::vector<std::int16_t> frames(std::size_t{44100} * static_cast<std::size_t>(seconds) * 2);
  std::uint32_t state = 12345;
  for (auto& sample : frames) {
    state = state * 1664525u + 1013904223u;
    // Never zero: a run of exact silence in a recording is then a dropout.
    const int value = static_cast<int>(state >> 16) % (2 * peak + 1) - peak;
    sample = static_cast<std::int16_t>(value == 0 ? 1 : value);
  }
  return frames;
}

std::vector<std::uint8_t> NoiseWav(int seconds, int peak) {
  const auto frames = NoiseFrames(seconds, peak);
  // Frames are interleaved left and right, so the frame count is half the sample count.
  return Wav(static_cast<std::uint32_t>(frames.size() / 2), [&frames](std::uint32_t i) {
    return std::pair{frames[i * 2], frames[i * 2 + 1]};
  });
}

}  // namespace platform
