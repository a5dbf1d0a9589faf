// The choreography, checked on what the GL receives: for chosen pattern positions
// (mostly the edges of windows), the translation, rotation, line width, colour and
// the arguments of Draw (slot, Scale, jitter, reveal) of every drawing a scene makes.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "platform/random.h"
#include "tests/demo/scenes_fixture.h"

namespace scenes_test {
namespace {

// The looks of the design's tables.
constexpr Look kFarlitet{0, 2, 1, 1, 1, 2.0, 1.0};
constexpr Look kBaaInsert{6, 1.5, 1, 1, 1, 2.0, 2.0};
constexpr Look kGeten{1, 2, 1, 1, 1, 2.0, 1.0};
constexpr Look kBrasmoLogo{2, 2, 0.3, 0.3, 1.0, 2.5, 1.0};
constexpr Look Katt(double ShakeStrength) { return {4, 1.5, 0.5, 0.5, 1.0, 2.5, ShakeStrength}; }
constexpr Look kNakentjej{3, 2, 1, 0, 1, 2.0, 1.0};
constexpr Look kBlomma{5, 4, 0.15, 1.0, 0.15, 11.0, 2.0};
constexpr Look kVostrel{7, 3, 1, 1, 1, 2.0, 1.0};
constexpr Look kAdemoby{8, 1, 1, 1, 1, 4.0, 0.6};
constexpr Look kBrasmo{11, 1, 1, 1, 1, 3.0, 0.4};
constexpr Look kCredits{9, 1, 1, 1, 1, 4.0, 0.6};
constexpr Look kGreets{10, 1, 1, 1, 1, 4.0, 0.6};

using Routine = void (*)(double);

struct ExpectedDrawing {
  Look L;
  std::optional<Translation> At;  // absent where the place is random
  std::optional<Rotation> Turn;   // absent: no rotation at all
  double Alpha;
  double Progress;
};

struct Case {
  const char* Name;
  Routine Scene;
  double P;
  std::vector<ExpectedDrawing> Drawn;  // in drawing order
};

// gtest names a parameter by its bytes unless told otherwise.
void PrintTo(const Case& c, std::ostream* os) { *os << c.Name << " at P = " << c.P; }

constexpr Rotation AboutZ(double Angle) { return {Angle, 0, 0, 1}; }
constexpr Rotation AboutX(double Angle) { return {Angle, 1, 0, 0}; }
constexpr std::optional<Rotation> kNoTurn;

// One case a row.
// clang-format off
const Case kCases[] = {
    // The first centre figure: fade in at the right, slide, circle, spiral, forward, back, drift.
    {"FarlitetBelowMinusOneStandsAtDefault", SceneFarlitet, -1.0, {{kFarlitet, {{0, -2.5, -10}}, kNoTurn, 1.0, 2}}},
    {"FarlitetNegativeAlphaBeforeZero", SceneFarlitet, -0.5, {{kFarlitet, {{3, -2.5, -10}}, kNoTurn, -0.5, 2}}},
    {"FarlitetFadesInAtTheRight", SceneFarlitet, 0.5, {{kFarlitet, {{3, -2.5, -10}}, kNoTurn, 0.5, 2}}},
    {"FarlitetSlidesToTheCentre", SceneFarlitet, 1.5, {{kFarlitet, {{1.5, -2.5, -10}}, kNoTurn, 1.0, 2}}},
    {"FarlitetCircleStartsBelowCentre", SceneFarlitet, 2.0, {{kFarlitet, {{0, -2.5, -10}}, AboutZ(0), 1.0, 2}}},
    {"FarlitetCircleClockwise", SceneFarlitet, 2.25, {{kFarlitet, {{-2.5, 0, -10}}, AboutZ(-90), 1.0, 2}}},
    {"FarlitetSpiralStartsBelowCentre", SceneFarlitet, 8.0, {{kFarlitet, {{0, -2.5, -10}}, AboutZ(-2160), 1.0, 2}}},
    {"FarlitetSpiralShrinks", SceneFarlitet, 9.5, {{kFarlitet, {{0, 0.625, -10}}, AboutZ(-2700), 1.0, 2}}},
    {"FarlitetSpiralEndsAtCentreSpinEnds", SceneFarlitet, 10.0, {{kFarlitet, {{0, 0, -10}}, kNoTurn, 1.0, 2}}},
    {"FarlitetComesForward", SceneFarlitet, 10.5, {{kFarlitet, {{0, 0, -7.5}}, kNoTurn, 1.0, 2}}},
    {"FarlitetInsertStartsUnrevealed", SceneFarlitet, 11.0,
     {{kBaaInsert, {{-1, 1, -5}}, kNoTurn, 1.0, 0.0}, {kFarlitet, {{0, 0, -5}}, kNoTurn, 1.0, 2}}},
    {"FarlitetInsertHalfRevealed", SceneFarlitet, 11.25,
     {{kBaaInsert, {{-1, 1, -5}}, kNoTurn, 1.0, 0.5}, {kFarlitet, {{0, 0, -5}}, kNoTurn, 1.0, 2}}},
    {"FarlitetInsertWholeAtFullAlphaUpTo11_7", SceneFarlitet, 11.7,
     {{kBaaInsert, {{-1, 1, -5}}, kNoTurn, 1.0, 1.4}, {kFarlitet, {{0, 0, -5}}, kNoTurn, 1.0, 2}}},
    {"FarlitetInsertFadesOut", SceneFarlitet, 11.85,
     {{kBaaInsert, {{-1, 1, -5}}, kNoTurn, 0.5, 1.7}, {kFarlitet, {{0, 0, -5}}, kNoTurn, 1.0, 2}}},
    {"FarlitetSinksBackFromNearPlace", SceneFarlitet, 12.0, {{kFarlitet, {{0, 0, -5}}, kNoTurn, 1.0, 2}}},
    {"FarlitetBackBelowAtDimmedAlpha", SceneFarlitet, 13.0, {{kFarlitet, {{0, -2.5, -10}}, kNoTurn, 0.4, 2}}},
    {"FarlitetDriftsLeftFading", SceneFarlitet, 15.5, {{kFarlitet, {{-2.5, -2.5, -10}}, kNoTurn, 0.4 - 2.5 / 3 * 0.4, 2}}},
    {"FarlitetAlmostGoneAtTheLeft", SceneFarlitet, 15.999, {{kFarlitet, {{-2.999, -2.5, -10}}, kNoTurn, 0.4 - 2.999 / 3 * 0.4, 2}}},
    // The second centre figure: enters at the left, circles counter-clockwise spinning clockwise.
    {"GetenEntersAtTheLeft", SceneGeten, 16.0, {{kGeten, {{-3, -2.5, -10}}, kNoTurn, 1.0, 2}}},
    {"GetenSlidesDimming", SceneGeten, 16.5, {{kGeten, {{-1.5, -2.5, -10}}, kNoTurn, 0.7, 2}}},
    {"GetenCircleStartsBelowCentre", SceneGeten, 17.0, {{kGeten, {{0, -2.5, -10}}, AboutZ(0), 0.4, 2}}},
    {"GetenCircleCounterClockwise", SceneGeten, 17.25, {{kGeten, {{2.5, 0, -10}}, AboutZ(-90), 0.4, 2}}},
    {"GetenSpinEndsAt21", SceneGeten, 21.0, {{kGeten, {{0, -2.5, -10}}, kNoTurn, 0.4, 2}}},
    {"GetenSlidesRightFading", SceneGeten, 21.5, {{kGeten, {{1.5, -2.5, -10}}, kNoTurn, 0.2, 2}}},
    // The logo: far and unrevealed, near and half revealed, flipping, gone through the viewer.
    {"LogoFarUnrevealed", SceneBrasmoLogo, 2.0, {{kBrasmoLogo, {{0, -0.5, -100}}, kNoTurn, 1.0, 0.0}}},
    {"LogoNearNoFlipAtExactly2_25", SceneBrasmoLogo, 2.25, {{kBrasmoLogo, {{0, -0.5, -10}}, kNoTurn, 1.0, 0.5}}},
    {"LogoFlips", SceneBrasmoLogo, 2.375, {{kBrasmoLogo, {{0, -0.5, -10}}, AboutX(360), 1.0, 0.75}}},
    {"LogoWholeNoFlipAt2_5", SceneBrasmoLogo, 2.5, {{kBrasmoLogo, {{0, -0.5, -10}}, kNoTurn, 1.0, 1.0}}},
    {"LogoFliesOut", SceneBrasmoLogo, 2.875, {{kBrasmoLogo, {{0, -0.5, -5}}, kNoTurn, 1.0, 1.0}}},
    // The shaking drawing: still and invisible at its start, shaking hardest and invisible at its end.
    {"KattStillAndInvisibleAtStart", SceneKatt, 3.0, {{Katt(0), {{0, 0, -9}}, kNoTurn, 0.0, 1.0}}},
    {"KattFadesIn", SceneKatt, 3.125, {{Katt(0.75), {}, kNoTurn, 0.25, 1.0}}},
    {"KattWhole", SceneKatt, 3.25, {{Katt(1.5), {}, kNoTurn, 1.0, 1.0}}},
    {"KattFadesOut", SceneKatt, 4.375, {{Katt(8.25), {}, kNoTurn, 0.75, 1.0}}},
    {"KattInvisibleAtEnd", SceneKatt, 4.5, {{Katt(9), {}, kNoTurn, 0.0, 1.0}}},
    // The bobbing, tipping, orbiting drawing.
    {"NakentjejStartsAtRest", SceneNakentjej, 4.5, {{kNakentjej, {{0, 0, -7}}, kNoTurn, 1.0, 1.0}}},
    {"NakentjejBobsTowardViewer", SceneNakentjej, 4.625, {{kNakentjej, {{0, 0, -1.1}}, kNoTurn, 1.0, 1.0}}},
    {"NakentjejBackAt5", SceneNakentjej, 5.0, {{kNakentjej, {{0, 0, -7}}, AboutZ(0), 1.0, 1.0}}},
    {"NakentjejWobbles", SceneNakentjej, 5.05, {{kNakentjej, {{0, 0, -1.1}}, AboutZ(30), 1.0, 1.0}}},
    {"NakentjejBackAt5_2", SceneNakentjej, 5.2, {{kNakentjej, {{0, 0, -7}}, AboutX(0), 1.0, 1.0}}},
    {"NakentjejSinksTipping", SceneNakentjej, 5.3, {{kNakentjej, {{0, -1, -7}}, AboutX(-90 * std::sin(std::numbers::pi / 4)), 1.0, 1.0}}},
    {"NakentjejLiesEdgeOn", SceneNakentjej, 5.45, {{kNakentjej, {{0, -2, -7}}, AboutX(-90), 1.0, 1.0}}},
    {"NakentjejOrbitStartsBelow", SceneNakentjej, 5.5, {{kNakentjej, {{0, -2, -7}}, AboutX(-90), 1.0, 1.0}}},
    {"NakentjejOrbitBehindViewer", SceneNakentjej, 5.625, {{kNakentjej, {{0, 0, 1}}, AboutX(-180), 1.0, 1.0}}},
    {"NakentjejOrbitAbove", SceneNakentjej, 5.75, {{kNakentjej, {{0, 2, -7}}, AboutX(-270), 1.0, 1.0}}},
    {"NakentjejOrbitFar", SceneNakentjej, 5.875, {{kNakentjej, {{0, 0, -15}}, AboutX(-360), 1.0, 1.0}}},
    // The backdrop: faint green, never above 0.1.
    {"BlommaInvisibleAtStart", SceneBlomma, 4.5, {{kBlomma, {{0, 0, -11}}, kNoTurn, 0.0, 1.0}}},
    {"BlommaFadesIn", SceneBlomma, 4.75, {{kBlomma, {{0, 0, -11}}, kNoTurn, 0.025, 1.0}}},
    {"BlommaFullAt5", SceneBlomma, 5.0, {{kBlomma, {{0, 0, -11}}, kNoTurn, 0.1, 1.0}}},
    {"BlommaFullToTheEnd", SceneBlomma, 21.99, {{kBlomma, {{0, 0, -11}}, kNoTurn, 0.1, 1.0}}},
    // The title flies in to the upper right and holds.
    {"VostrelFar", SceneVostrel, 11.0, {{kVostrel, {{4, 2.9, -100}}, kNoTurn, 1.0, 1.0}}},
    {"VostrelFliesIn", SceneVostrel, 11.25, {{kVostrel, {{4, 2.9, -55}}, kNoTurn, 1.0, 1.0}}},
    {"VostrelArrives", SceneVostrel, 11.5, {{kVostrel, {{4, 2.9, -10}}, kNoTurn, 1.0, 1.0}}},
    {"VostrelHolds", SceneVostrel, 15.99, {{kVostrel, {{4, 2.9, -10}}, kNoTurn, 1.0, 1.0}}},
    // The revealed middle drawing and its companion below.
    {"AdemobyUnrevealed", SceneAdemoby, 12.0, {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 0.0, 0.0}}},
    {"AdemobyRevealsSlowly", SceneAdemoby, 12.5, {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 0.25, 0.25}}},
    {"AdemobyNoCompanionAtExactly13", SceneAdemoby, 13.0, {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 1.0, 1.0}}},
    {"AdemobyCompanionFadesIn", SceneAdemoby, 13.25,
     {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 1.0, 1.0}, {kBrasmo, {{0, -2.5, -5}}, kNoTurn, 0.5, 1.0}}},
    {"AdemobyCompanionRestsAt13_5", SceneAdemoby, 13.5,
     {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 1.0, 1.0}, {kBrasmo, {{0, -2.5, -5}}, kNoTurn, 1.0, 1.0}}},
    {"AdemobyWholeAt15BoundIncluded", SceneAdemoby, 15.0,
     {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 1.0, 1.0}, {kBrasmo, {{0, -2.5, -5}}, kNoTurn, 1.0, 1.0}}},
    {"AdemobyBothFadeOut", SceneAdemoby, 15.5,
     {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 0.75, 1.0}, {kBrasmo, {{0, -2.5, -5}}, kNoTurn, 0.5, 1.0}}},
    {"AdemobyBothGoneAt16", SceneAdemoby, 16.0,
     {{kAdemoby, {{0, 0.125, -5}}, kNoTurn, 0.0, 1.0}, {kBrasmo, {{0, -2.5, -5}}, kNoTurn, 0.0, 1.0}}},
    // The credits slide in from the right, then jump to the centre.
    {"CreditsAtRightInvisible", SceneCredits, 16.0, {{kCredits, {{10, 0, -5}}, kNoTurn, 0.0, 1.0}}},
    {"CreditsJustUnderQuarter", SceneCredits, 16.49, {{kCredits, {{10 - 0.49 * 10 / 3, 0, -5}}, kNoTurn, 0.49 * 0.49, 1.0}}},
    {"CreditsAlphaJumpsAt16_5", SceneCredits, 16.5, {{kCredits, {{10 - 5.0 / 3, 0, -5}}, kNoTurn, 1.0, 1.0}}},
    {"CreditsNearTwoThirds", SceneCredits, 16.999, {{kCredits, {{10 - 0.999 * 10 / 3, 0, -5}}, kNoTurn, 1.0, 1.0}}},
    {"CreditsJumpsToCentreAt17", SceneCredits, 17.0, {{kCredits, {{0, 0, -5}}, kNoTurn, 1.0, 1.0}}},
    // The greetings fade in and out; after 23.9 the alpha goes negative, unclamped.
    {"GreetsInvisibleAt22", SceneGreets, 22.0, {{kGreets, {{0, 0, -5}}, kNoTurn, 0.0, 1.0}}},
    {"GreetsFadesIn", SceneGreets, 22.25, {{kGreets, {{0, 0, -5}}, kNoTurn, 0.25, 1.0}}},
    {"GreetsWholeAt22_5", SceneGreets, 22.5, {{kGreets, {{0, 0, -5}}, kNoTurn, 1.0, 1.0}}},
    {"GreetsWholeAt23_5BoundIncluded", SceneGreets, 23.5, {{kGreets, {{0, 0, -5}}, kNoTurn, 1.0, 1.0}}},
    {"GreetsFadesOut", SceneGreets, 23.7, {{kGreets, {{0, 0, -5}}, kNoTurn, 0.75, 1.0}}},
    {"GreetsGoneAt23_9", SceneGreets, 23.9, {{kGreets, {{0, 0, -5}}, kNoTurn, 0.0, 1.0}}},
    {"GreetsNegativeAfter", SceneGreets, 24.0, {{kGreets, {{0, 0, -5}}, kNoTurn, -0.5625, 1.0}}},
};
// clang-format on

class SceneChoreography : public ::testing::TestWithParam<Case> {};

// Floats on the GL side; positions and angles are compared to a few ulps of their size.
constexpr double kTolerance = 2e-5;

TEST_P(SceneChoreography, DrawsAsDesigned) {
  const Case& c = GetParam();
  FakeAudio audio;  // SceneFarlitet asks about the sound in pattern 11
  ResetShow(c.P);
  gl::Recorder recorder;
  c.Scene(16.0);

  ASSERT_FALSE(recorder.Calls().empty());
  EXPECT_EQ(recorder.Calls().front().name, "LoadIdentity");
  EXPECT_EQ(recorder.Calls().back().name, "Flush");
  EXPECT_EQ(recorder.Count("Flush"), 1u);

  const std::vector<Drawing> drawn = Drawings(recorder);
  ASSERT_EQ(drawn.size(), c.Drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE("drawing " + std::to_string(i));
    const Drawing& d = drawn[i];
    const ExpectedDrawing& e = c.Drawn[i];
    ASSERT_EQ(d.Translations.size(), 1u);
    if (e.At) {
      EXPECT_NEAR(d.Translations[0].X, e.At->X, kTolerance);
      EXPECT_NEAR(d.Translations[0].Y, e.At->Y, kTolerance);
      EXPECT_NEAR(d.Translations[0].Z, e.At->Z, kTolerance);
    }
    if (e.Turn) {
      ASSERT_EQ(d.Rotations.size(), 1u);
      EXPECT_NEAR(d.Rotations[0].Angle, e.Turn->Angle, 1e-3);
      EXPECT_EQ(d.Rotations[0].X, e.Turn->X);
      EXPECT_EQ(d.Rotations[0].Y, e.Turn->Y);
      EXPECT_EQ(d.Rotations[0].Z, e.Turn->Z);
    } else {
      EXPECT_TRUE(d.Rotations.empty());
    }
    EXPECT_FLOAT_EQ(d.LineWidth, kLineWidthBase * e.L.LineFactor);
    EXPECT_FLOAT_EQ(d.Colour[0], e.L.Red);
    EXPECT_FLOAT_EQ(d.Colour[1], e.L.Green);
    EXPECT_FLOAT_EQ(d.Colour[2], e.L.Blue);
    EXPECT_NEAR(d.Colour[3], e.Alpha, 1e-6);
    // Slot, Scale, jitter amplitude and reveal, read from the strip: drawing i is the
    // (i+1)-th re-roll of the call, so it was rolled from the (i+1)-th seed.
    const auto expected =
        ExpectedVertices(e.L, e.Progress, kFirstSeed + static_cast<std::uint32_t>(i));
    ASSERT_EQ(d.Vertices.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      EXPECT_NEAR(d.Vertices[k][0], expected[k][0], kTolerance) << "vertex " << k;
      EXPECT_NEAR(d.Vertices[k][1], expected[k][1], kTolerance) << "vertex " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneChoreography, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.Name;
                         });

}  // namespace
}  // namespace scenes_test
