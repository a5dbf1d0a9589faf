// The soundtrack's WAV file: a header ffmpeg and sox read, little-endian samples.
#include "tools/capture/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

// Reads four bytes at `at` as a little-endian unsigned 32-bit value. The top byte is widened to
// uint32_t before its shift by 24, so a byte of 0x80 or more cannot land in the sign bit of a
// promoted int.
std::uint32_t U32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

TEST(EncodeWav, WritesAStereo16BitPcmHeaderAndTheSamples) {
  const std::vector<std::int16_t> samples = {1, -1, 32767, -32768};
  const auto wav = EncodeWav(44100, samples);
  // A 44-byte header, then four 16-bit samples of 2 bytes each.
  ASSERT_EQ(wav.size(), 44u + 8);
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  // The RIFF size counts everything after its own 8 bytes: 52 - 8 = 44.
  EXPECT_EQ(U32(wav, 4), 36u + 8);
  EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(U32(wav, 16), 16u);
  EXPECT_EQ(wav[20] | wav[21] << 8, 1) << "PCM";
  EXPECT_EQ(wav[22] | wav[23] << 8, 2) << "channels";
  EXPECT_EQ(U32(wav, 24), 44100u);
  // Bytes a second are the rate times 2 channels times 2 bytes.
  EXPECT_EQ(U32(wav, 28), 44100u * 4) << "bytes a second";
  EXPECT_EQ(wav[32] | wav[33] << 8, 4) << "bytes a frame";
  EXPECT_EQ(wav[34] | wav[35] << 8, 16) << "bits";
  EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
  EXPECT_EQ(U32(wav, 40), 8u);
  const std::vector<std::uint8_t> data(wav.begin() + 44, wav.end());
  // Each sample is stored low byte first in two's complement, so -1 is FF FF and -32768 is 00 80.
  EXPECT_EQ(data, (std::vector<std::uint8_t>{0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80}));
}

TEST(EncodeWav, RefusesHalfAFrame) {
  // Three samples cannot be split into left and right pairs.
  const std::vector<std::int16_t> odd = {1, 2, 3};
  EXPECT_THROW(EncodeWav(44100, odd), std::invalid_argument);
}

}  // namespace
