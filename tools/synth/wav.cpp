/*
 * Builds and parses 16-bit PCM WAV byte images and moves them to and from disk. EncodeWav writes
 * the 44-byte header and then the samples; WriteFile stores those bytes. ReadFile loads a
 * size-capped file, and DecodeWav walks its chunks to recover the format fields and samples.
 * Failures in either direction surface as WavError.
 */
#include "tools/synth/wav.h"

#include <cstring>
#include <fstream>

#include "tools/input/bounded_file.h"

namespace synth {
namespace {

// Lowest byte first: 0x11223344 is written as 44 33 22 11.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
uint32_t Get32(std::span<const uint8_t> b, size_t at) {
  // The top byte is widened before the 24-bit shift so it lands in an unsigned value.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Get16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::vector<uint8_t> EncodeWav(std::span<const int16_t> samples, int channels, int sample_rate) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // Counts everything after this field: "WAVE" (4), the fmt chunk (24) and the data header (8)
  // make 36, plus the sample bytes.
  Put32(out, 36 + data_bytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(channels));
  Put32(out, static_cast<uint32_t>(sample_rate));
  // Byte rate, e.g. 44100 Hz stereo gives 44100*2*2 = 176400.
  Put32(out, static_cast<uint32_t>(sample_rate * channels * 2));
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Put32(out, data_bytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Checked once after writing, so a failed open or a failed write both end here.
  if (!file) throw WavError("cannot write " + path);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // RIFF's size field is 32 bits wide and leaves out the 8 bytes before it.
  constexpr tools::InputLimits kRiffFile{0xFFFFFFFFull + 8, 0, "a RIFF file"};
  try {
    return tools::ReadBoundedFile(path, kRiffFile);
  } catch (const tools::InputError& e) {
    // Rewrapped so callers only need to catch WavError.
    throw WavError(e.what());
  }
}

Wav DecodeWav(std::span<const uint8_t> b) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    throw WavError("not a RIFF/WAVE file");
  }
  Wav wav;
  bool have_format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = Get32(b, at + 4);
    if (at + 8 + size > b.size()) throw WavError("chunk runs past the end of the file");
    // Fields sit at format +8, channels +10, rate +12 and bits +22. A fmt chunk shorter than 16
    // bytes is skipped like any other chunk.
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      wav.format = Get16(b, at + 8);
      wav.channels = Get16(b, at + 10);
      wav.sample_rate = static_cast<int>(Get32(b, at + 12));
      wav.bits = Get16(b, at + 22);
      have_format = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // Decoding stops at the first data chunk, so a fmt chunk after it is never seen.
      if (!have_format || wav.bits != 16) throw WavError("data before a 16-bit format chunk");
      // An odd trailing byte is dropped.
      for (size_t i = 0; i + 1 < size; i += 2)
        wav.samples.push_back(static_cast<int16_t>(Get16(b, at + 8 + i)));
      return wav;
    }
    // Odd sizes take one pad byte, so a 5-byte chunk advances 8+5+1 = 14.
    at += 8 + size + (size & 1);
  }
  throw WavError("no data chunk");
}

}  // namespace synth
