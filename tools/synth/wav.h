#pragma once
// 16-bit PCM WAV files: what lame reads, what the sound effect ships as, and
// what the tests read back.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace synth {

struct WavError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Wav {
  int format = 0;  // 1: integer PCM
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;
  std::vector<int16_t> samples;  // interleaved
};

// The canonical 44-byte header followed by the samples, little-endian.
std::vector<uint8_t> EncodeWav(std::span<const int16_t> samples, int channels, int sample_rate);
void WriteFile(const std::string& path, std::span<const uint8_t> bytes);

// Reads RIFF/WAVE with a "fmt " and a "data" chunk (others are skipped); throws WavError.
Wav DecodeWav(std::span<const uint8_t> bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace synth
