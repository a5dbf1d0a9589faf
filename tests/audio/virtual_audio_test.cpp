// The virtual audio system: streams from the real bytes, positions that follow
// the time its caller sets, and its installation as the process-wide system.
#include "platform/portable/virtual_audio.h"

#include <gtest/gtest.h>

#include "platform/resources.h"

namespace platform {
namespace {

// Lengths and positions count four bytes per output frame at 44100 Hz, measured from the time Play
// was called.
TEST(VirtualAudio, PositionsFollowTheSetTimeAndTheStreamEndsAtItsLength) {
  VirtualAudio audio;
  ASSERT_TRUE(audio.Init(-1, 44100));
  const AudioStream music = audio.CreateStream(FindResource("MP3_TONE"));
  ASSERT_NE(music, 0u);
  EXPECT_EQ(audio.Length(music), 4u * TONE_FRAMES);

  audio.SetTime(1000);
  EXPECT_EQ(audio.IsActive(music), kAudioStopped) << "not played yet";
  // Play at a set time of 1000 ms makes that time the stream's zero, so the position starts at 0.
  audio.Play(music, false);
  EXPECT_EQ(audio.Position(music), 0u);
  // 500 ms after Play: 44100 * 0.5 = 22050 frames.
  audio.SetTime(1500);
  EXPECT_EQ(audio.Position(music), 4u * 22050);
  EXPECT_DOUBLE_EQ(audio.BytesToSeconds(music, audio.Position(music)), 0.5);
  // Advance adds to the set time: 1000/60 ms is 735 frames at 44100 Hz.
  audio.Advance(1000.0 / 60);
  EXPECT_EQ(audio.Position(music), 4u * (22050 + 735));
  audio.SetTime(1200);
  EXPECT_EQ(audio.Position(music), 4u * 8820) << "a set time may go back";

  // The stream stops once the set time reaches the Play time plus its length, with the position
  // held at the length.
  const double end_ms = 1000 + TONE_FRAMES * 1000.0 / 44100;
  audio.SetTime(end_ms - 0.1);
  EXPECT_EQ(audio.IsActive(music), kAudioPlaying);
  audio.SetTime(end_ms);
  EXPECT_EQ(audio.IsActive(music), kAudioStopped);
  EXPECT_EQ(audio.Position(music), audio.Length(music));
}

TEST(VirtualAudio, TheEffectStreamHasItsLengthAtTheOutputRate) {
  VirtualAudio audio;
  audio.Init(-1, 44100);
  const AudioStream effect = audio.CreateStream(FindResource("WAV_TONE"));
  ASSERT_NE(effect, 0u);
  // The 8000 Hz effect is counted in output frames, scaled by 44100/8000.
  EXPECT_EQ(audio.Length(effect), 4u * EFFECT_FRAMES * 44100 / 8000);
  EXPECT_EQ(audio.CreateStream({}), 0u);
  EXPECT_EQ(audio.IsActive(0), kAudioStopped);
  EXPECT_LT(audio.BytesToSeconds(0, 100), 0) << "unknown stream";
}

TEST(VirtualAudio, CanStandInForTheProcessWideSystem) {
  VirtualAudio audio;
  // Passing nullptr gives back a system other than this one.
  SetAudioSystem(&audio);
  EXPECT_EQ(&Audio(), &audio);
  SetAudioSystem(nullptr);
  EXPECT_NE(&Audio(), &audio);
}

}  // namespace
}  // namespace platform
