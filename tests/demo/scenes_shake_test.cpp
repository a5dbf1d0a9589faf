// The two shaking scenes take their places from the process-wide generator, R1
// first; and every scene's drawing boils at its own jitter interval of show time.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "platform/random.h"
#include "tests/demo/scenes_fixture.h"

namespace scenes_test {
namespace {

TEST(SceneShake, KattJumpsWithinItsStrengthFromR1ThenR2) {
  ResetShow(4.5);  // shake strength 9
  platform::Randomize(77);
  gl::Recorder recorder;
  SceneKatt(16.0);
  const double R1 = NthRandom(77, 0);
  const double R2 = NthRandom(77, 1);
  ASSERT_NE(R1, R2);
  const auto t = recorder.Named("Translatef");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_NEAR(t[0].args[0], (R1 * 9 - 4.5) / 35, 1e-6);
  EXPECT_NEAR(t[0].args[1], (R2 * 9 - 4.5) / 35, 1e-6);
  EXPECT_FLOAT_EQ(t[0].args[2], -9);
}

// The companion draws after the first drawing's re-roll, which reseeds the generator:
// its R1 and R2 continue that freshly seeded sequence.
TEST(SceneShake, AdemobyCompanionShakesFromR1ThenR2AfterTheReRoll) {
  struct Case {
    double P, s;
  };
  // 13.625: the sine's peak in the 13.5..15 window; 15.375: a trough in the fade-out.
  for (const Case c : {Case{13.625, 1.0}, Case{15.375, -1.0}}) {
    SCOPED_TRACE(c.P);
    ResetShow(c.P);
    gl::Recorder recorder;
    SceneAdemoby(16.0);
    const double R1 = NthRandom(kFirstSeed, kRandomsPerReRoll);
    const double R2 = NthRandom(kFirstSeed, kRandomsPerReRoll + 1);
    const auto t = recorder.Named("Translatef");
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[1].args[0], R1 * 0.2 * c.s, 1e-6);
    EXPECT_NEAR(t[1].args[1], R2 * 0.2 * c.s - 2.5, 1e-6);
    EXPECT_FLOAT_EQ(t[1].args[2], -5);
  }
}

TEST(SceneShake, AdemobyCompanionRestsAtTheSineZeroCrossing) {
  ResetShow(14.0);  // sin((14 - 13.5) * 4 pi) = 0
  gl::Recorder recorder;
  SceneAdemoby(16.0);
  const auto t = recorder.Named("Translatef");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[1].args[0], 0, 1e-6);
  EXPECT_NEAR(t[1].args[1], -2.5, 1e-6);
}

// Three frames of 30 ms: the first Draw of a fresh animation re-rolls; an interval of
// 40 ms still has 10 ms left on the third, one of 20 ms has run out and re-rolls.
// This reads JitterInterval and DeltaMs as the scenes pass them.
TEST(SceneShake, BlommaBoilsTwiceAsOftenAsTheOthers) {
  struct Case {
    const char* Name;
    void (*Scene)(double);
    double P;
    int Animations;
    int ReRollsAfterThreeFrames;
  };
  const Case cases[] = {
      {"Farlitet", SceneFarlitet, 5.0, 1, 1}, {"FarlitetInsert", SceneFarlitet, 11.1, 2, 2},
      {"Geten", SceneGeten, 18.0, 1, 1},      {"BrasmoLogo", SceneBrasmoLogo, 2.6, 1, 1},
      {"Katt", SceneKatt, 4.0, 1, 1},         {"Nakentjej", SceneNakentjej, 6.0, 1, 1},
      {"Blomma", SceneBlomma, 10.0, 1, 2},    {"Vostrel", SceneVostrel, 14.0, 1, 1},
      {"Ademoby", SceneAdemoby, 14.0, 2, 2},  {"Credits", SceneCredits, 18.0, 1, 1},
      {"Greets", SceneGreets, 23.0, 1, 1},
  };
  FakeAudio audio;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetShow(c.P);
    gl::Recorder recorder;
    c.Scene(30.0);
    EXPECT_EQ(ReRolls(), c.Animations);
    c.Scene(30.0);
    c.Scene(30.0);
    EXPECT_EQ(ReRolls(), c.ReRollsAfterThreeFrames);
  }
}

}  // namespace
}  // namespace scenes_test
