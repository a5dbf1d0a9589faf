// The real audio system without a sound device. SDL's dummy driver counts as no
// device, so the silent output must carry the streams by the monotonic clock;
// the device path itself is driven through the dummy driver on request.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/clock.h"
#include "platform/resources.h"

namespace platform {
namespace {

constexpr double kRate = 44100;

double Ms(std::uint64_t nanos) { return nanos / 1e6; }

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudioTest, WithoutADeviceTheSilentOutputTracksTheWallClock) {
  SdlAudio audio;
  ASSERT_TRUE(audio.Init(-1, 44100));
  ASSERT_TRUE(audio.silent());
  const AudioStream music = audio.CreateStream(FindResource("MP3_TONE"));
  ASSERT_NE(music, 0u);

  const std::uint64_t before_play = MonotonicNanos();
  audio.Play(music, false);
  const std::uint64_t after_play = MonotonicNanos();
  EXPECT_EQ(audio.IsActive(music), kAudioPlaying);

  // Each position lies between the times read around it, measured from the
  // times read around Play; a busy machine only widens the bracket.
  const double length_ms = TONE_FRAMES * 1000.0 / kRate;
  double worst_ms = 0;
  double previous_ms = -1;
  std::uint64_t previous_before = 0;
  std::uint64_t previous_after = 0;
  double largest_step_ms = 0;
  int samples = 0;
  while (Ms(MonotonicNanos() - before_play) < length_ms - 300) {
    const std::uint64_t before = MonotonicNanos();
    const double position_ms = audio.BytesToSeconds(music, audio.Position(music)) * 1000;
    const std::uint64_t after = MonotonicNanos();
    ASSERT_GE(position_ms, Ms(before - after_play) - 0.05);
    ASSERT_LE(position_ms, Ms(after - before_play) + 0.05);
    worst_ms =
        std::max(worst_ms,
                 std::abs(position_ms - Ms((before + after) / 2 - (before_play + after_play) / 2)));
    if (previous_ms >= 0) {
      // Continuous, not in steps: the position moves by the time between the
      // readings, no more, and moves whenever time has passed.
      const double step_ms = position_ms - previous_ms;
      ASSERT_GE(step_ms, 0) << "went back";
      ASSERT_LE(step_ms, Ms(after - previous_before) + 0.05);
      if (Ms(before - previous_after) > 0.1) {
        ASSERT_GT(step_ms, 0);
      }
      largest_step_ms = std::max(largest_step_ms, step_ms);
    }
    previous_ms = position_ms;
    previous_before = before;
    previous_after = after;
    ++samples;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  std::printf(
      "silent output over %.0f ms, %d readings: at most %.3f ms from the wall clock, "
      "largest step %.2f ms\n",
      previous_ms, samples, worst_ms, largest_step_ms);
  EXPECT_GT(previous_ms, 3000);

  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(audio.IsActive(music), kAudioStopped) << "the show ends with its music";
  EXPECT_EQ(audio.Position(music), 4u * TONE_FRAMES);
}

TEST_F(SdlAudioTest, PlayWithoutRestartKeepsTheStreamGoing) {
  SdlAudio audio;
  audio.Init(-1, 44100);
  const AudioStream effect = audio.CreateStream(FindResource("WAV_TONE"));
  ASSERT_NE(effect, 0u);
  audio.SetVolume(effect, 60);
  audio.Play(effect, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::uint64_t before = audio.Position(effect);
  audio.Play(effect, false);
  EXPECT_GE(audio.Position(effect), before);
  EXPECT_GT(before, 4u * 44100 * 150 / 1000);
  EXPECT_EQ(audio.IsActive(0), kAudioStopped);
}

// Whatever this machine offers (a sound card, or nothing), the default output
// starts and carries a stream.
TEST(SdlAudio, TheDefaultOutputPlaysOnThisMachine) {
  SdlAudio audio;
  ASSERT_TRUE(audio.Init(-1, 44100));
  std::printf("default output: %s\n", audio.silent() ? "silent (no sound device)" : "SDL device");
  const AudioStream music = audio.CreateStream(FindResource("MP3_TONE"));
  ASSERT_NE(music, 0u);
  audio.Play(music, false);
  EXPECT_EQ(audio.IsActive(music), kAudioPlaying);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(audio.Position(music), 0u);
  EXPECT_EQ(audio.IsActive(music), kAudioPlaying);
}

// The device path, through SDL's dummy driver: the callback mixes, and the
// position follows the callback accounting. The dummy driver's pace drifts
// (which is why the program does not accept it) and it sleeps between
// callbacks, so how far behind the position lags depends on the machine's load:
// the figures are printed. What is asserted is what a faulty position does: it
// goes back, runs ahead of the time since Play, moves in steps of a callback
// (23 ms) rather than with the time between two readings, or never moves.
TEST_F(SdlAudioTest, TheDevicePathFollowsTheCallbacksSmoothly) {
  SdlAudio audio(/*accept_any_driver=*/true);
  ASSERT_TRUE(audio.Init(-1, 44100));
  if (audio.silent()) GTEST_SKIP() << "SDL's dummy driver did not open";
  const AudioStream music = audio.CreateStream(FindResource("MP3_TONE"));
  ASSERT_NE(music, 0u);
  const std::uint64_t start = MonotonicNanos();
  audio.Play(music, false);

  double previous_ms = -1;
  std::uint64_t previous_before = 0;
  double largest_step_ms = 0;  // past the time between the readings
  double worst_ms = 0;
  // A starved machine runs the callbacks late: the stream is waited for, for long.
  while (previous_ms < 1500 && Ms(MonotonicNanos() - start) < 30000) {
    const std::uint64_t before = MonotonicNanos();
    const double position_ms = audio.BytesToSeconds(music, audio.Position(music)) * 1000;
    const std::uint64_t after = MonotonicNanos();
    ASSERT_LE(position_ms, Ms(after - start) + 1) << "ahead of the time since Play";
    if (previous_ms >= 0) {
      ASSERT_GE(position_ms, previous_ms) << "went back";
      // A callback may come a little before the clock said (SDL sleeps whole
      // milliseconds), never a callback's worth.
      const double step_ms = (position_ms - previous_ms) - Ms(after - previous_before);
      ASSERT_LE(step_ms, 5) << "moved in a step rather than with the time";
      largest_step_ms = std::max(largest_step_ms, step_ms);
    }
    worst_ms = std::max(worst_ms, Ms(after - start) - position_ms);
    previous_ms = position_ms;
    previous_before = before;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  std::printf(
      "device path: position behind the time since Play by at most %.1f ms "
      "(two periods are 46 ms), largest step past the time %.2f ms\n",
      worst_ms, largest_step_ms);
  EXPECT_GE(previous_ms, 1500) << "the callbacks never carried the stream";
  EXPECT_EQ(audio.IsActive(music), kAudioPlaying);
}

}  // namespace
}  // namespace platform
