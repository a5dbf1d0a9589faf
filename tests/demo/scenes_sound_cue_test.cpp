// The show's one sound: SceneFarlitet starts the bleat in pattern 11 from 11.3 on,
// whenever the effect is not playing, and never restarts it while it plays.

#include <gtest/gtest.h>

#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "demo/scenes/scene_frame.h"
#include "tests/demo/scenes_fixture.h"

namespace scenes_test {
namespace {

constexpr platform::AudioStream kBaa = 7;

class SoundCue : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShow(0);
    Demo.BaaChannel = kBaa;
  }
  void FrameAt(double Pattern) {
    Demo.DemoClock = scenes::PatternMs(Pattern);
    SceneFarlitet(16.0);
  }
  FakeAudio audio;
  gl::Recorder recorder;
};

TEST_F(SoundCue, SilentBefore11_3) {
  for (double p : {10.9, 11.0, 11.1, 11.29, 11.2999}) FrameAt(p);
  EXPECT_TRUE(audio.Plays.empty());
}

TEST_F(SoundCue, StartsAtExactly11_3WithoutRestart) {
  FrameAt(11.3);
  ASSERT_EQ(audio.Plays.size(), 1u);
  EXPECT_EQ(audio.Plays[0].Stream, kBaa);
  EXPECT_FALSE(audio.Plays[0].Restart);
}

// Frames of 16 ms through pattern 11, with the effect playing for 1700 ms once started:
// one start in the whole pattern, on the first frame from 11.3 on.
TEST_F(SoundCue, StartsOnceWhileTheEffectPlays) {
  double startedAtMs = -1;
  for (double ms = scenes::PatternMs(11); ms < scenes::PatternMs(12); ms += 16) {
    const bool playing = startedAtMs >= 0 && ms < startedAtMs + 1700;
    audio.PlayingStream = playing ? kBaa : 0;
    const std::size_t before = audio.Plays.size();
    Demo.DemoClock = ms;
    SceneFarlitet(16.0);
    if (audio.Plays.size() > before) startedAtMs = ms;
  }
  ASSERT_EQ(audio.Plays.size(), 1u);
  EXPECT_GE(startedAtMs, scenes::PatternMs(11.3));
  EXPECT_LT(startedAtMs, scenes::PatternMs(11.3) + 16);
}

// Only BaaChannel's own state counts: another stream playing does not hold the cue back,
// and when the effect has stopped before the pattern ends it is started again.
TEST_F(SoundCue, StartsWheneverTheEffectIsNotPlaying) {
  audio.PlayingStream = kBaa + 1;
  FrameAt(11.5);
  audio.PlayingStream = kBaa;
  FrameAt(11.6);
  audio.PlayingStream = 0;
  FrameAt(11.99);
  EXPECT_EQ(audio.Plays.size(), 2u);
}

TEST_F(SoundCue, NoCueOutsidePattern11) {
  for (double p : {10.5, 12.0, 12.3, 13.0}) FrameAt(p);
  EXPECT_TRUE(audio.Plays.empty());
}

}  // namespace
}  // namespace scenes_test
