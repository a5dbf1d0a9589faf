/*
 * Builds a 44-byte PCM WAV header, followed by the interleaved samples, all little-endian, and
 * writes the whole file with one fwrite.
 */
#include "tools/capture/wav_file.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;

// Little-endian: the lowest byte comes first, `bytes` of them in all.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> EncodeWav(int rate, std::span<const std::int16_t> samples) {
  // The size is counted in 64 bits so that the check below cannot overflow.
  const std::uint64_t dataBytes = samples.size() * std::uint64_t{kBytesPerSample};
  // RIFF sizes are 32-bit: about 6 hours of CD-rate stereo.
  if (rate <= 0 || samples.size() % kChannels != 0 ||
      dataBytes > std::numeric_limits<std::uint32_t>::max() - 36) {
    throw std::invalid_argument("EncodeWav: not a stereo track that fits a WAV file");
  }
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + dataBytes);
  const auto tag = [&](const char* text) { wav.insert(wav.end(), text, text + 4); };
  tag("RIFF");
  Put(wav, static_cast<std::uint32_t>(36 + dataBytes), 4);
  tag("WAVE");
  tag("fmt ");
  Put(wav, 16, 4);
  Put(wav, 1, 2);  // PCM
  Put(wav, kChannels, 2);
  Put(wav, static_cast<std::uint32_t>(rate), 4);
  // This is the byte rate: at 44100 Hz it is 44100 * 2 * 2 = 176400.
  Put(wav, static_cast<std::uint32_t>(rate * kChannels * kBytesPerSample), 4);
  Put(wav, kChannels * kBytesPerSample, 2);
  Put(wav, 8 * kBytesPerSample, 2);
  tag("data");
  Put(wav, static_cast<std::uint32_t>(dataBytes), 4);
  // Each int16 goes out as its two's-complement bit pattern, low byte first; -1 becomes FF FF.
  for (const std::int16_t sample : samples) Put(wav, static_cast<std::uint16_t>(sample), 2);
  return wav;
}

void WriteWav(const std::string& path, int rate, std::span<const std::int16_t> samples) {
  const std::vector<std::uint8_t> wav = EncodeWav(rate, samples);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("Cannot write " + path);
  const bool written = std::fwrite(wav.data(), 1, wav.size(), file) == wav.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("Cannot write " + path);
}
