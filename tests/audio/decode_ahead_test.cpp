// Music decoded ahead of the output: the same samples as the whole decode,
// whatever the ring's size and the reads' sizes, past damage, after going back
// and after starting again; and an output's mixer over it plays exactly as one
// over the whole decode.
#include "platform/portable/decode_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/portable/audio_mixer.h"
#include "platform/portable/mp3_decoder.h"
#include "platform/resources.h"

namespace platform {
namespace {

constexpr int kRate = 44100;

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// The tone with a stretch overwritten, as the decoder's damage tests do.
std::vector<std::uint8_t> Damaged(double at, std::size_t count, std::uint8_t fill) {
  std::vector<std::uint8_t> bytes = Bytes(FindResource("MP3_TONE"));
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at * bytes.size()), count, fill);
  return bytes;
}

// Every frame of `ahead` from `first` on, in reads of the sizes given in turn.
std::vector<std::int16_t> ReadOn(DecodeAhead& ahead, std::uint64_t first,
                                 const std::vector<std::size_t>& sizes) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; first < ahead.frames(); ++i) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(sizes[i % sizes.size()], ahead.frames() - first));
    const DecodeAhead::Frames frames = ahead.Read(first, want);
    EXPECT_EQ(frames.first.size() + frames.second.size(), want * 2);
    out.insert(out.end(), frames.first.begin(), frames.first.end());
    out.insert(out.end(), frames.second.begin(), frames.second.end());
    first += want;
  }
  return out;
}

// Streams `bytes` through rings of several sizes, in reads of several sizes,
// and compares every sample with the whole decode.
void ExpectTheWholeDecode(const std::vector<std::uint8_t>& bytes) {
  struct Ring {
    std::size_t capacity, keep;
    std::vector<std::size_t> reads;
    bool thread = true;
  };
  // A ring smaller than an MPEG frame's worth of reads, odd sizes that split
  // frames, the size the outputs use, and a thread that never runs (every
  // frame decoded by the reader).
  const Ring rings[] = {
      {3000, 1000, {1000}},
      {5000, 0, {1, 1152, 2311}},
      {kAheadFrames, kRate, {4096}},
      {kAheadFrames, kRate, {1024, 4096}, false},
  };
  const auto whole = DecodeStream(bytes, kRate);
  ASSERT_TRUE(whole);
  for (const Ring& ring : rings) {
    SCOPED_TRACE(testing::Message()
                 << "ring of " << ring.capacity << (ring.thread ? "" : ", its thread starved"));
    auto decoder = OpenMp3Frames(bytes, kRate);
    ASSERT_TRUE(decoder);
    DecodeAhead ahead(std::move(decoder), ring.capacity, ring.keep, ring.thread);
    ASSERT_EQ(ahead.frames(), std::uint64_t{TONE_FRAMES});
    const std::vector<std::int16_t> streamed = ReadOn(ahead, 0, ring.reads);
    ASSERT_EQ(streamed.size(), whole->size());
    EXPECT_TRUE(streamed == *whole)
        << "first difference at sample "
        << std::mismatch(streamed.begin(), streamed.end(), whole->begin()).first - streamed.begin();
  }
}

TEST(DecodeAhead, GivesTheWholeDecodeAcrossRingBordersAndRefills) {
  ExpectTheWholeDecode(Bytes(FindResource("MP3_TONE")));
}

// Past damage the decoder resyncs and keeps the stream's length, the same
// whole or ahead. (libmpg123's; the Windows codec's whole decode may come out
// shorter, where the stream keeps the length its header gives.)
TEST(DecodeAhead, GivesTheWholeDecodePastDamage) {
  struct Damage {
    const char* name;
    double at;
    std::size_t bytes;
    std::uint8_t fill;
  };
  const Damage cases[] = {
      {"zeroed stretch", 1.0 / 3, 2000, 0x00},
      {"false frame syncs", 0.5, 700, 0xFF},
      {"damage in the last frames", 0.995, 300, 0x00},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    ExpectTheWholeDecode(Damaged(d.at, d.bytes, d.fill));
  }
}

// What an output takes back is there again; what is older makes the decoder
// start again rather than give wrong frames; Restart begins anew.
TEST(DecodeAhead, GoesBackWithinWhatItKeepsAndStartsAgainBeyond) {
  const auto whole = DecodeStream(FindResource("MP3_TONE"), kRate);
  ASSERT_TRUE(whole);
  const auto expect_frames = [&](DecodeAhead& ahead, std::uint64_t first, std::size_t count) {
    const DecodeAhead::Frames got = ahead.Read(first, count);
    std::vector<std::int16_t> joined(got.first.begin(), got.first.end());
    joined.insert(joined.end(), got.second.begin(), got.second.end());
    const auto at = whole->begin() + static_cast<std::ptrdiff_t>(first * 2);
    EXPECT_TRUE(
        std::equal(joined.begin(), joined.end(), at, at + static_cast<std::ptrdiff_t>(count * 2)))
        << "frames from " << first;
  };
  constexpr std::size_t kCapacity = 8192, kKeep = 3000, kRead = 1000;
  DecodeAhead ahead(OpenMp3Frames(FindResource("MP3_TONE"), kRate), kCapacity, kKeep);
  std::uint64_t at = 0;
  for (; at < 50'000; at += kRead) expect_frames(ahead, at, kRead);
  const std::uint64_t last = at - kRead;  // the furthest read's start

  EXPECT_TRUE(ahead.Keeps(last - kKeep));
  EXPECT_FALSE(ahead.Keeps(last - kKeep - 1));
  expect_frames(ahead, last - kKeep, kRead);  // taken back, rendered again
  expect_frames(ahead, last - kKeep + kRead, 2 * kRead);
  expect_frames(ahead, 20'000, kRead);  // long gone: decoded again from the start
  expect_frames(ahead, 21'000, kRead);
  expect_frames(ahead, 120'000, kRead);  // a jump ahead is decoded through
  ahead.Restart();
  EXPECT_TRUE(ahead.Keeps(0));
  for (at = 0; at < 20'000; at += kRead) expect_frames(ahead, at, kRead);
}

TEST(DecodeAhead, ItsThreadStopsWhateverItIsDoing) {
  // Destroyed before the thread ran, while it decodes, and once it sleeps on a
  // full ring: a lost wake-up would hang here (the test's timeout).
  for (int i = 0; i < 20; ++i) {
    DecodeAhead ahead(OpenMp3Frames(FindResource("MP3_TONE"), kRate), 1 << 14, 1000);
    if (i % 2 == 1) {
      while (ahead.decoded() < (1 << 14)) std::this_thread::yield();
    }
  }
}

// Which bytes are decoded ahead and which whole: both give the frames
// DecodeStream gives.
TEST(OpenStream, DecodesAheadOnlyMusicWhoseLengthItsHeaderGives) {
  const auto tone = FindResource("MP3_TONE");
  const std::vector<std::uint8_t> cut(tone.begin(), tone.begin() + tone.size() / 2);
  const std::vector<std::uint8_t> garbage(4096, 0x5A);
  struct Case {
    const char* name;
    std::span<const std::uint8_t> bytes;
    int rate;
    bool ahead;
  };
  const Case cases[] = {
      {"the tone at its own rate", tone, kRate, true},
      {"the tone resampled", tone, 48000, false},
      {"a file cut short: as long as what is there", cut, kRate, false},
      {"the WAV effect", FindResource("WAV_TONE"), kRate, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto whole = DecodeStream(c.bytes, c.rate);
    ASSERT_TRUE(whole);
    auto source = OpenStream(c.bytes, c.rate);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->ahead != nullptr, c.ahead);
    const std::size_t frames = source->ahead ? source->ahead->frames() : source->whole.size() / 2;
    EXPECT_EQ(frames, whole->size() / 2);
  }
  EXPECT_FALSE(OpenStream(garbage, kRate));
  EXPECT_FALSE(OpenStream({}, kRate));
}

// Two device mixers, one over the music decoded ahead and one over the whole
// decode, taken through what the outputs do: blocks of the sound server's
// size, a rewrite of the queue, a restart, the end and a play after it.
TEST(OpenStream, AMixerPlaysItSampleForSampleAsTheWholeDecode) {
  const auto tone = FindResource("MP3_TONE");
  AudioMixer ahead_mixer(kRate, AudioMixer::Timing::kDevice);
  AudioMixer whole_mixer(kRate, AudioMixer::Timing::kDevice);
  auto source = OpenStream(tone, kRate);
  ASSERT_TRUE(source && source->ahead);
  const AudioStream a = ahead_mixer.AddSource(std::move(*source));
  const AudioStream w = whole_mixer.Add(*DecodeStream(tone, kRate));
  ASSERT_EQ(ahead_mixer.Frames(a), whole_mixer.Frames(w));
  ahead_mixer.SetVolume(a, 60);
  whole_mixer.SetVolume(w, 60);

  std::uint64_t rendered = 0;
  std::vector<std::int16_t> out_a(4096 * 2), out_w(4096 * 2);
  std::vector<std::int32_t> scratch(4096 * 2);
  int differing_blocks = 0;
  const auto render = [&](std::uint64_t frames) {
    for (std::uint64_t end = rendered + frames; rendered < end;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(4096, end - rendered));
      ahead_mixer.Render(std::span(out_a).first(n * 2), scratch, rendered);
      whole_mixer.Render(std::span(out_w).first(n * 2), scratch, rendered);
      differing_blocks += !std::equal(out_a.begin(), out_a.begin() + n * 2, out_w.begin());
      rendered += n;
    }
  };
  const auto both = [&](auto&& call) {
    const auto x = call(ahead_mixer, a);
    EXPECT_EQ(x, call(whole_mixer, w));
    return x;
  };

  both([&](AudioMixer& m, AudioStream s) { return m.Play(s, false, double(rendered)); });
  render(kRate * 3 / 2);
  // The sound server's rewrite of half a second of its queue.
  EXPECT_TRUE(
      both([&](AudioMixer& m, AudioStream) { return m.Rewind(rendered, rendered - kRate / 2); }));
  rendered -= kRate / 2;
  render(kRate * 2);  // past the ring's first turn
  // Farther back than the ring keeps: refused, and nothing changes.
  EXPECT_FALSE(ahead_mixer.Rewind(rendered, rendered - 2 * kRate));
  both([&](AudioMixer& m, AudioStream s) { return m.Play(s, true, double(rendered)); });
  render(kRate);
  render(5 * kRate);  // to the end and into silence
  both([&](AudioMixer& m, AudioStream s) { return m.IsActive(s, double(rendered)); });
  EXPECT_EQ(ahead_mixer.IsActive(a, double(rendered)), kAudioStopped);
  both([&](AudioMixer& m, AudioStream s) { return m.Play(s, false, double(rendered)); });
  render(kRate);
  EXPECT_EQ(differing_blocks, 0);
  both([&](AudioMixer& m, AudioStream s) { return m.PositionFrames(s, double(rendered)); });
}

// The show's own music: its exact length, known at once, and the same
// samples as the whole decode.
TEST(OpenStream, TheShowsMusicIsDecodedAheadToItsExactLength) {
  std::ifstream file(VOSTREL_RESOURCE_DIR "/MP3_MUSIK", std::ios::binary);
  ASSERT_TRUE(file) << "no " VOSTREL_RESOURCE_DIR "/MP3_MUSIK";
  const std::vector<std::uint8_t> music{std::istreambuf_iterator<char>(file), {}};
  const auto whole = DecodeStream(music, kRate);
  ASSERT_TRUE(whole);
  auto source = OpenStream(music, kRate);
  ASSERT_TRUE(source && source->ahead);
  EXPECT_EQ(source->ahead->frames(), 2'520'000u);
  const std::vector<std::int16_t> streamed = ReadOn(*source->ahead, 0, {1024});
  EXPECT_TRUE(streamed == *whole);
}

}  // namespace
}  // namespace platform
