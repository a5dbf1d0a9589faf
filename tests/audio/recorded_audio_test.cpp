// The mixdown of an offline run: the music from its start and the effect from
// the moment it was played, at its volume, sample for sample what a device
// mixing the same streams would have played.
#include "platform/portable/recorded_audio.h"

#include <gtest/gtest.h>

#include "platform/resources.h"

namespace platform {
namespace {

class RecordedAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(audio.Init(-1, 44100));
    music = audio.CreateStream(FindResource("MP3_TONE"));
    effect = audio.CreateStream(FindResource("WAV_TONE"));
    ASSERT_NE(music, 0u);
    ASSERT_NE(effect, 0u);
    musicAlone = *DecodeStream(FindResource("MP3_TONE"), 44100);
    effectAlone = *DecodeStream(FindResource("WAV_TONE"), 44100);
  }

  // The music with the effect at `percent` from output frame `at`, clamped.
  std::vector<std::int16_t> Expected(std::uint64_t at, int percent, std::size_t frames) {
    std::vector<std::int32_t> mix(frames * 2, 0);
    MixInto(mix, musicAlone, 100);
    if (at < frames) MixInto(std::span(mix).subspan(at * 2), effectAlone, percent);
    std::vector<std::int16_t> out(frames * 2);
    ClampMix(mix, out);
    return out;
  }

  RecordedAudio audio;
  AudioStream music = 0, effect = 0;
  std::vector<std::int16_t> musicAlone, effectAlone;
};

TEST_F(RecordedAudioTest, MixesTheEffectInAtTheFrameItWasPlayed) {
  audio.SetVolume(effect, 60);
  audio.Play(music, false);
  // The show fires the effect at the first frame of a 60 fps run past its cue.
  const double cueMs = 93 * 1000.0 / 60;  // 1550 ms: output frame 68355
  audio.SetTime(cueMs);
  audio.Play(effect, false);
  audio.SetTime(cueMs + 500);
  audio.Play(effect, false);  // still playing: not started again

  const std::size_t frames = TONE_FRAMES + 1000;  // a tail past the music's end
  const auto track = audio.Mixdown(0, frames);
  ASSERT_EQ(track.size(), frames * 2);
  const auto expected = Expected(68355, 60, frames);
  for (std::size_t i = 0; i < track.size(); ++i) ASSERT_EQ(track[i], expected[i]) << "sample " << i;
  EXPECT_NE(track[68355 * 2 + 200], musicAlone[68355 * 2 + 200]) << "the effect is heard";
  EXPECT_EQ(track[68354 * 2], musicAlone[68354 * 2]) << "not a frame early";
  EXPECT_EQ(track.back(), 0) << "silence after every stream has ended";
}

TEST_F(RecordedAudioTest, AStretchIsTheSameSamplesAsTheWholeTrack) {
  audio.SetVolume(effect, 60);
  audio.Play(music, false);
  audio.SetTime(1000);
  audio.Play(effect, false);
  const auto whole = audio.Mixdown(0, 88200);
  const auto stretch = audio.Mixdown(44000, 1000);
  ASSERT_EQ(stretch.size(), 2000u);
  for (std::size_t i = 0; i < stretch.size(); ++i) ASSERT_EQ(stretch[i], whole[44000 * 2 + i]) << i;
}

TEST_F(RecordedAudioTest, AVolumeSetLaterAppliesFromThen) {
  audio.Play(effect, false);
  audio.SetTime(100);  // output frame 4410
  audio.SetVolume(effect, 0);
  const auto track = audio.Mixdown(0, 8820);
  EXPECT_EQ(track[4409 * 2], effectAlone[4409 * 2]);
  for (std::size_t i = 4410 * 2; i < track.size(); ++i) ASSERT_EQ(track[i], 0) << i;
}

}  // namespace
}  // namespace platform
