/*
 * Tests the score renderer. A tiny score shows that a note lands on its row. The show's own score
 * is checked for its length, the rows where its patterns start, a sample-for-sample match with the
 * PCM the build rendered, and loudness relations between its sections. Frame counts are built from
 * rows of kRow frames and patterns of 16 rows.
 */
#include "tools/synth/render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "tools/synth/score.h"
#include "tools/synth/wav.h"

namespace {

// Frames per row; at 44100 Hz this is a seventh of a second.
constexpr long kRow = 6300;
constexpr long kPattern = 16 * kRow;
constexpr long kShowFrames = 25 * kPattern;  // 2,520,000

synth::Score ShowScore() {
  const std::vector<uint8_t> text = synth::ReadFile(VOSTREL_MUSIC_SCORE);
  return synth::ParseScore(std::string(text.begin(), text.end()));
}

// Each sample is folded in as two bytes, low byte first, each XORed in and then multiplied, so
// equal hashes mean equal sample streams in practice.
uint64_t Fnv1a(const std::vector<int16_t>& pcm) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (int16_t s : pcm) {
    for (int b = 0; b < 2; ++b) {
      hash ^= static_cast<uint8_t>(static_cast<uint16_t>(s) >> (8 * b));
      hash *= 0x100000001b3ull;
    }
  }
  return hash;
}

// RMS in dB of frames [from, to) of interleaved stereo.
double RmsDb(const std::vector<int16_t>& pcm, long from, long to) {
  double sum = 0.0;
  for (long i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
  // Dividing by full scale squared puts a full-scale signal at 0 dB; the 1e-20 keeps the log
  // finite on silence, giving a −200 dB floor.
  return 10.0 * std::log10(sum / (2.0 * (to - from)) / (32768.0 * 32768.0) + 1e-20);
}

TEST(Render, NotesStartExactlyOnTheirRow) {
  const synth::Score score = synth::ParseScore(
      "instrument k kind=kick\n"
      "track drums instrument=k\n"
      "pattern a 8\n drums . x . . . . . .\nend\n"
      "pattern b\n drums . . . . . . . . . . . . . . . .\nend\n"
      "order a b\n");
  const std::vector<int16_t> pcm = synth::RenderScore(score);
  // Pattern a has 8 rows and b sixteen steps, 24 rows in all, times two for interleaved stereo.
  ASSERT_EQ(pcm.size(), static_cast<size_t>(2 * 24 * kRow));
  long first = -1;
  for (size_t i = 0; i < pcm.size() && first < 0; ++i) {
    // The interleaved index halved gives the frame.
    if (std::abs(pcm[i]) > 100) first = static_cast<long>(i / 2);
  }
  // The x is the second step of pattern a, so row 1 starts at frame 6300; 44 frames is about a
  // millisecond at 44100 Hz.
  EXPECT_GE(first, kRow);
  EXPECT_LT(first, kRow + 44);  // within a millisecond of row 1
  // Before the note there is nothing but the dither's least significant bit.
  for (long i = 0; i < 2 * kRow; ++i) ASSERT_LE(std::abs(pcm[i]), 1) << i;
}

// The sections change where the pictures change.
TEST(ShowScore, PatternsStartWhereTheChoreographyChanges) {
  const synth::Score score = ShowScore();
  EXPECT_EQ(score.TotalSamples(), kShowFrames);
  std::set<long> starts;
  long row = 0;
  for (int index : score.order) {
    starts.insert(row);
    row += score.patterns[index].rows;
  }
  // Positions in patterns, times 16 to give rows, so 4.5 must be a pattern starting at row 72.
  for (double p : {0.0, 2.0, 3.0, 4.5, 7.5, 8.0, 10.0, 11.0, 12.0, 13.0, 16.0, 17.0, 21.0, 22.0}) {
    EXPECT_TRUE(starts.count(std::lround(p * 16))) << "no pattern starts at " << p;
  }
}

TEST(ShowScore, RendersTheShowsLengthTheSameEveryTimeWithRoomForTheBleat) {
  const std::vector<int16_t> pcm = synth::RenderScore(ShowScore());
  ASSERT_EQ(pcm.size(), static_cast<size_t>(2 * kShowFrames));

  // The build rendered the same score in another process: same samples.
  const synth::Wav built = synth::DecodeWav(synth::ReadFile(VOSTREL_MUSIC_PCM));
  EXPECT_EQ(built.channels, 2);
  EXPECT_EQ(built.sample_rate, 44100);
  EXPECT_EQ(built.samples.size() / 2, static_cast<size_t>(kShowFrames));
  const uint64_t here = Fnv1a(pcm), there = Fnv1a(built.samples);
  std::printf("PCM hash here %016llx, at build time %016llx\n",
              static_cast<unsigned long long>(here), static_cast<unsigned long long>(there));
  EXPECT_EQ(here, there);

  // Pattern positions to frames: at(11.3) is lround(11.3 × 100800) = 1139040.
  const auto at = [](double p) { return std::lround(p * kPattern); };
  const double climax = RmsDb(pcm, at(16), at(22));
  const double bleat = RmsDb(pcm, at(11.3), at(12));
  const double black = RmsDb(pcm, at(23.9), at(25));
  std::printf("RMS: climax %.1f dB, under the bleat %.1f dB, after 23.9 %.1f dB\n", climax, bleat,
              black);
  // Under the bleat the music must be at least 12 dB below the climax, and after 23.9 patterns at
  // least 40 dB below.
  EXPECT_LT(bleat, climax - 12.0);
  EXPECT_LT(black, climax - 40.0);
}

}  // namespace
