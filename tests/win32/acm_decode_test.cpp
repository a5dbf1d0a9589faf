// The music as the system's ACM codec decodes it: as long as its source, and
// in step with it from the first sample (nothing of the encoder's delay or the
// decoder's left in front). The source is the host build's music.wav, named
// by VOSTREL_MUSIC_WAV.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/portable/mp3_decoder.h"
#include "platform/portable/pcm.h"
#include "platform/resources.h"

namespace {

constexpr std::size_t kMusicFrames = 2'520'000;

std::vector<std::int16_t> ReadWavSamples(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return {};
  // The synthesiser writes a plain 44-byte header.
  std::vector<std::int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// Sum of products of the left channels, `b` shifted by `lag` frames.
double Correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                   std::size_t from, std::size_t frames, long lag) {
  double sum = 0;
  for (std::size_t i = from; i < from + frames; ++i) {
    sum += static_cast<double>(a[i * 2]) * b[(i + static_cast<std::size_t>(lag)) * 2];
  }
  return sum;
}

TEST(AcmMp3, TheMusicIsExactlyAsLongAsItsSource) {
  const auto pcm = platform::DecodeMp3(platform::FindResource("MP3_MUSIK"));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->rate, 44100);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->samples.size() / 2, kMusicFrames);
}

TEST(AcmMp3, TheMusicStartsWhereItsSourceStarts) {
  const char* path = std::getenv("VOSTREL_MUSIC_WAV");
  ASSERT_NE(path, nullptr) << "VOSTREL_MUSIC_WAV names the source of the music";
  const std::vector<std::int16_t> source = ReadWavSamples(path);
  ASSERT_EQ(source.size() / 2, kMusicFrames);
  const auto pcm = platform::DecodeMp3(platform::FindResource("MP3_MUSIK"));
  ASSERT_TRUE(pcm);
  ASSERT_EQ(pcm->samples.size(), source.size());

  // Over two seconds from 20 s, the decoded music lines up best unshifted.
  const std::size_t from = 20 * 44100;
  const std::size_t frames = 2 * 44100;
  long best = -9999;
  double bestValue = -1e300;
  for (long lag = -1500; lag <= 1500; ++lag) {
    const double value = Correlation(source, pcm->samples, from, frames, lag);
    if (value > bestValue) {
      bestValue = value;
      best = lag;
    }
  }
  EXPECT_EQ(best, 0);

  // And closely: the coding error stays far below the music.
  double signal = 0, error = 0;
  for (std::size_t i = from * 2; i < (from + frames) * 2; ++i) {
    signal += static_cast<double>(source[i]) * source[i];
    error += (static_cast<double>(source[i]) - pcm->samples[i]) *
             (static_cast<double>(source[i]) - pcm->samples[i]);
  }
  EXPECT_GT(10 * std::log10(signal / error), 20.0);
}

TEST(AcmMp3, BytesThatAreNotMp3GiveNothing) {
  const std::uint8_t noise[16] = {'R', 'I', 'F', 'F'};
  EXPECT_FALSE(platform::DecodeMp3(noise));
}

struct ConversionCase {
  int channels;
  int rate;
  std::size_t frames;
  std::size_t expectedFrames;
};

class PcmConversion : public testing::TestWithParam<ConversionCase> {};

// Mono is doubled, and the length is the source's duration at 44.1 kHz.
TEST_P(PcmConversion, KeepsTheDurationAndFillsBothChannels) {
  const ConversionCase c = GetParam();
  platform::Pcm pcm;
  pcm.channels = c.channels;
  pcm.rate = c.rate;
  for (std::size_t i = 0; i < c.frames * static_cast<std::size_t>(c.channels); ++i) {
    pcm.samples.push_back(1000);
  }
  const auto out = platform::ToOutputFormat(pcm, 44100);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), c.expectedFrames * 2);
  for (const std::int16_t sample : *out) ASSERT_EQ(sample, 1000);
}

INSTANTIATE_TEST_SUITE_P(Cases, PcmConversion,
                         testing::Values(ConversionCase{1, 8000, 8000, 44100},
                                         ConversionCase{1, 8000, 123, 678},
                                         ConversionCase{2, 22050, 1000, 2000},
                                         ConversionCase{1, 44100, 10, 10},
                                         ConversionCase{2, 48000, 48000, 44100}));

TEST(PcmConversionErrors, RefusesFormatsItCannotConvert) {
  EXPECT_FALSE(platform::ToOutputFormat(platform::Pcm{3, 44100, {1, 2, 3}}, 44100));
  EXPECT_FALSE(platform::ToOutputFormat(platform::Pcm{2, 0, {1, 2}}, 44100));
}

}  // namespace
