// Decoding the two stream formats: exact lengths, the right pitch, and damaged
// headers that must give nothing rather than a crash or a read past the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/portable/audio_mixer.h"
#include "platform/portable/mp3_decoder.h"
#include "platform/portable/wav_decoder.h"
#include "platform/resources.h"

namespace platform {
namespace {

double Rms(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t count) {
  double sum = 0;
  for (std::size_t i = first; i < first + count; ++i) sum += double(samples[i]) * samples[i];
  return std::sqrt(sum / count);
}

// Rising zero crossings of one channel per second.
double Frequency(const std::vector<std::int16_t>& samples, int channels, int rate) {
  int crossings = 0;
  const std::size_t frames = samples.size() / channels;
  for (std::size_t i = 1; i < frames; ++i) {
    if (samples[(i - 1) * channels] < 0 && samples[i * channels] >= 0) ++crossings;
  }
  return crossings * double(rate) / frames;
}

TEST(Mp3Decoder, DecodedLengthEqualsTheSourceLength) {
  const auto bytes = FindResource("MP3_TONE");
  const auto start = std::chrono::steady_clock::now();
  const auto pcm = DecodeMp3(bytes);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(pcm);
  std::printf("decoded %zu frames of MP3 in %.1f ms\n", pcm->samples.size() / 2, ms);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->rate, 44100);
  EXPECT_EQ(pcm->samples.size(), 2u * TONE_FRAMES);
}

// Without the encoder delay cut, the first thousand frames would be mostly the
// encoder's silence; gapless, they are the tone (a -6 dB sine: RMS 0.354 of full scale).
TEST(Mp3Decoder, StartsWithTheSourceNotTheEncoderDelay) {
  const auto pcm = DecodeMp3(FindResource("MP3_TONE"));
  ASSERT_TRUE(pcm);
  const double full_scale_rms = 32768 * 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(Rms(pcm->samples, 200, 2000), full_scale_rms, full_scale_rms * 0.1);
  EXPECT_NEAR(Rms(pcm->samples, pcm->samples.size() - 2200, 2000), full_scale_rms,
              full_scale_rms * 0.1);
  EXPECT_NEAR(Frequency(pcm->samples, 2, 44100), 440, 2);
}

TEST(Mp3Decoder, RejectsWhatIsNotMpegAudio) {
  const auto mp3 = FindResource("MP3_TONE");
  const std::vector<std::uint8_t> garbage(4096, 0x5A);
  const std::vector<std::uint8_t> id3_only{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(DecodeMp3({}));
  EXPECT_FALSE(DecodeMp3(garbage));
  EXPECT_FALSE(DecodeMp3(id3_only));
  EXPECT_FALSE(DecodeMp3(mp3.first(3)));
  // A file cut in half still plays the half that is there.
  const auto half = DecodeMp3(mp3.first(mp3.size() / 2));
  ASSERT_TRUE(half);
  EXPECT_GT(half->samples.size(), 2u * TONE_FRAMES / 3);
  EXPECT_LT(half->samples.size(), 2u * TONE_FRAMES);
}

// Damaged stretches inside the stream: the frames around them decode as before,
// at the same place, and the stream keeps its length, so what follows the damage
// keeps its time. Each case overwrites the given stretches of the file.
TEST(Mp3Decoder, ResyncsPastDamageKeepingLengthAndTiming) {
  const auto clean_bytes = FindResource("MP3_TONE");
  const auto clean = DecodeMp3(clean_bytes);
  ASSERT_TRUE(clean);
  struct Damage {
    double at;  // fraction of the file
    std::size_t bytes;
    std::uint8_t fill;
  };
  const std::vector<std::vector<Damage>> cases = {
      {{1.0 / 3, 2000, 0x00}},                 // zeroed, two to three frames
      {{0.5, 700, 0xFF}},                      // false frame syncs
      {{0.2, 1300, 0x00}, {0.7, 3000, 0x00}},  // two stretches
  };
  for (const auto& damages : cases) {
    std::vector<std::uint8_t> bytes(clean_bytes.begin(), clean_bytes.end());
    std::size_t first_damaged = bytes.size(), last_damaged = 0;
    for (const Damage& d : damages) {
      const auto at = static_cast<std::size_t>(d.at * bytes.size());
      std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), d.bytes, d.fill);
      first_damaged = std::min(first_damaged, at);
      last_damaged = std::max(last_damaged, at + d.bytes);
    }
    SCOPED_TRACE(testing::Message()
                 << damages.size() << " stretch(es) from byte " << first_damaged);
    const auto pcm = DecodeMp3(bytes);
    ASSERT_TRUE(pcm);
    ASSERT_EQ(pcm->samples.size(), clean->samples.size());
    // Byte positions to sample positions, with a margin for the bit reservoir
    // and the decoder's overlap on either side of the damage, and after it for a
    // false frame sync that swallows the first good frames (seen: up to seven
    // frames past the damage, whose bit reservoir pointed into it).
    const double samples_per_byte = double(clean->samples.size()) / bytes.size();
    const std::size_t frame = 1152 * 2;
    const auto before = static_cast<std::size_t>(first_damaged * samples_per_byte) - 3 * frame;
    const auto after = static_cast<std::size_t>(last_damaged * samples_per_byte) + 8 * frame;
    EXPECT_TRUE(
        std::equal(pcm->samples.begin(), pcm->samples.begin() + before, clean->samples.begin()));
    // To the last frame: libmpg123 cuts the encoder's padding there by its count
    // of frames, which a false frame sync inside the damage moves.
    const std::size_t last_frame = clean->samples.size() - frame;
    // After a false frame sync the decoder's rounding may differ by one step.
    EXPECT_TRUE(std::equal(pcm->samples.begin() + after, pcm->samples.begin() + last_frame,
                           clean->samples.begin() + after,
                           [](int a, int b) { return std::abs(a - b) <= 1; }));
    // The lost frames are silence, not a repeat or a shift of the tone.
    std::size_t silent = 0;
    for (std::size_t i = before; i < after; ++i) silent += pcm->samples[i] == 0;
    EXPECT_GE(silent, frame);
  }
}

TEST(WavDecoder, Mono8kHzPlaysAtTheRightPitchAndLength) {
  const auto bytes = FindResource("WAV_TONE");
  const auto pcm = DecodeWav(bytes);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->channels, 1);
  EXPECT_EQ(pcm->rate, 8000);
  EXPECT_EQ(pcm->samples.size(), std::size_t{EFFECT_FRAMES});

  const auto frames = DecodeStream(bytes, 44100);
  ASSERT_TRUE(frames);
  EXPECT_EQ(frames->size() / 2, std::size_t{EFFECT_FRAMES} * 44100 / 8000);
  EXPECT_NEAR(Frequency(*frames, 2, 44100), 440, 2);
  for (std::size_t i = 0; i < frames->size(); i += 2) ASSERT_EQ((*frames)[i], (*frames)[i + 1]);
}

// A WAV file written field by field, so that each case can damage one field.
struct WavFields {
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t block_align = 2;
  std::uint16_t bits = 16;
  std::uint32_t fmt_size = 16;
  std::uint32_t data_size = 8;  // declared
  std::vector<std::uint8_t> data{0x00, 0x01, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF};
  std::vector<std::uint8_t> before_fmt;  // a whole chunk placed first
  bool with_fmt = true;
  bool with_data = true;
};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(v & 0xFF);
  out.push_back(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xFF);
}
void PutId(std::vector<std::uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

std::vector<std::uint8_t> MakeWav(const WavFields& f) {
  std::vector<std::uint8_t> out;
  PutId(out, "RIFF");
  Put32(out, 0);  // patched below
  PutId(out, "WAVE");
  out.insert(out.end(), f.before_fmt.begin(), f.before_fmt.end());
  if (f.with_fmt) {
    PutId(out, "fmt ");
    Put32(out, f.fmt_size);
    Put16(out, f.format);
    Put16(out, f.channels);
    Put32(out, f.rate);
    Put32(out, f.rate * f.block_align);
    Put16(out, f.block_align);
    Put16(out, f.bits);
  }
  if (f.with_data) {
    PutId(out, "data");
    Put32(out, f.data_size);
    out.insert(out.end(), f.data.begin(), f.data.end());
  }
  const std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = (riff >> (8 * i)) & 0xFF;
  return out;
}

TEST(WavDecoder, ReadsTheSamplesOfAGoodFile) {
  const auto pcm = DecodeWav(MakeWav({}));
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{256, 32767, -32768, -1}));

  WavFields eight_bit;
  eight_bit.bits = 8;
  eight_bit.block_align = 1;
  eight_bit.data = {0, 128, 255};
  eight_bit.data_size = 3;
  const auto pcm8 = DecodeWav(MakeWav(eight_bit));
  ASSERT_TRUE(pcm8);
  EXPECT_EQ(pcm8->samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(WavDecoder, EveryTruncationOfTheHeaderGivesNothing) {
  const auto good = MakeWav({});
  const std::size_t header = good.size() - 8;  // up to the first data byte
  for (std::size_t size = 0; size <= header; ++size) {
    // A copy of exactly `size` bytes, so a read past it is a read past the allocation.
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + size);
    EXPECT_FALSE(DecodeWav(cut)) << "cut to " << size << " bytes";
  }
}

struct WavCase {
  const char* name;
  WavFields fields;
  int frames;  // -1: no stream
};

WavFields With(void (*change)(WavFields&)) {
  WavFields f;
  change(f);
  return f;
}

TEST(WavDecoder, DamagedOrUnsupportedHeaders) {
  const WavCase cases[] = {
      {"good", {}, 4},
      {"float samples", With([](WavFields& f) { f.format = 3; }), -1},
      {"no channels", With([](WavFields& f) { f.channels = 0; }), -1},
      {"three channels", With([](WavFields& f) {
         f.channels = 3;
         f.block_align = 6;
       }),
       -1},
      {"rate 0", With([](WavFields& f) { f.rate = 0; }), -1},
      {"24 bits", With([](WavFields& f) {
         f.bits = 24;
         f.block_align = 3;
       }),
       -1},
      {"block align wrong", With([](WavFields& f) { f.block_align = 4; }), -1},
      {"fmt too short", With([](WavFields& f) { f.fmt_size = 14; }), -1},
      {"fmt size past the end", With([](WavFields& f) { f.fmt_size = 0xFFFFFFF0; }), -1},
      {"no fmt", With([](WavFields& f) { f.with_fmt = false; }), -1},
      {"no data", With([](WavFields& f) { f.with_data = false; }), -1},
      {"empty data", With([](WavFields& f) {
         f.data.clear();
         f.data_size = 0;
       }),
       -1},
      {"data size past the end", With([](WavFields& f) { f.data_size = 0xFFFFFFFF; }), 4},
      {"data shorter than a frame", With([](WavFields& f) {
         f.data = {1};
         f.data_size = 1;
       }),
       -1},
      {"odd chunk before fmt", With([](WavFields& f) {
         f.before_fmt = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
       }),
       4},
      {"chunk before fmt past the end",
       With([](WavFields& f) { f.before_fmt = {'L', 'I', 'S', 'T', 0xFF, 0xFF, 0xFF, 0x7F}; }), -1},
  };
  for (const WavCase& c : cases) {
    const auto pcm = DecodeWav(MakeWav(c.fields));
    if (c.frames < 0) {
      EXPECT_FALSE(pcm) << c.name;
    } else {
      ASSERT_TRUE(pcm) << c.name;
      EXPECT_EQ(pcm->samples.size(), std::size_t(c.frames)) << c.name;
    }
  }
}

TEST(DecodeStream, TellsTheFormatsApartAndRefusesTheRest) {
  EXPECT_TRUE(DecodeStream(FindResource("MP3_TONE"), 44100));
  EXPECT_TRUE(DecodeStream(FindResource("WAV_TONE"), 44100));
  const std::string text = "RIFF but not a wave file at all";
  EXPECT_FALSE(
      DecodeStream({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 44100));
  EXPECT_FALSE(DecodeStream({}, 44100));
}

}  // namespace
}  // namespace platform
