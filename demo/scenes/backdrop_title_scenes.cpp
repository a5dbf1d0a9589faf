// The middle of the show: the faint green backdrop behind everything
// (SceneBlomma), the title that flies in to the upper right (SceneVostrel), and the
// drawing revealed in the middle with its shaking companion below it (SceneAdemoby).

#include <cmath>
#include <numbers>

#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "demo/scenes/scene_frame.h"
#include "platform/gl_api.h"
#include "platform/random.h"

namespace {

using namespace scenes;

constexpr double kPi = std::numbers::pi;

//                          slot line  colour            scale jitter interval
constexpr SceneLook kBlomma{5, 4.0, 0.15, 1.0, 0.15, 11.0, 2.0, 20};
constexpr SceneLook kVostrel{7, 3.0, 1.0, 1.0, 1.0, 2.0, 1.0, 40};
constexpr SceneLook kAdemoby{8, 1.0, 1.0, 1.0, 1.0, 4.0, 0.6, 40};
constexpr SceneLook kBrasmo{11, 1.0, 1.0, 1.0, 1.0, 3.0, 0.4, 40};

// The backdrop never gets more opaque than this.
constexpr double kBlommaOpacity = 0.1;

// The companion's place: on every frame a random point of the rectangle between
// (0, -2.5) and (0.2 s, -2.5 + 0.2 s), R1 drawn first.
void ShakeBelow(Vektor3D& Position, double s) {
  const double R1 = platform::Random();
  const double R2 = platform::Random();
  Position.SetXYZ(R1 * 0.2 * s, R2 * 0.2 * s - 2.5, -5);
  Translate(Position);
}

}  // namespace

void SceneBlomma(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  gl::Translatef(0, 0, -11);
  const double v = ClockBefore(5) ? Squared((P - 4.5) / 0.5) : 1.0;
  DrawScene(kBlomma, kBlommaOpacity * v, 1.0, DeltaMs);
  gl::Flush();
}

void SceneVostrel(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  // From z -100 to -10 during the first half of pattern 11, then held.
  Vektor3D Position(4.0, 2.9, ClockBefore(11.5) ? (P - 11) * 90 / 0.5 - 100 : -10);
  Translate(Position);
  DrawScene(kVostrel, 1.0, 1.0, DeltaMs);
  gl::Flush();
}

void SceneAdemoby(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  Vektor3D Position(0, 0.125, -5);
  Translate(Position);
  double Alpha;
  if (ClockBefore(13)) {
    Alpha = Squared(P - 12);
  } else if (ClockUpTo(15)) {
    Alpha = 1.0;
  } else {
    Alpha = 1 - Squared(P - 15);
  }
  // Revealed stroke by stroke during pattern 12, slowly at first.
  DrawScene(kAdemoby, Alpha, Squared(P - 12), DeltaMs);
  gl::LoadIdentity();

  // The companion keeps the first drawing's line width. Its shake follows a sine at
  // two cycles per pattern; both formulas below give the same value.
  if (ClockAfter(13) && ClockBefore(13.5)) {
    gl::Translatef(0, -2.5, -5);
    DrawLines(kBrasmo, (P - 13) / 0.5, 1.0, DeltaMs);
  } else if (ClockAfter(15)) {
    ShakeBelow(Position, std::sin((P - 13) * 2 * 2 * kPi));
    DrawLines(kBrasmo, 1 - (P - 15), 1.0, DeltaMs);
  } else if (ClockAfter(13)) {
    ShakeBelow(Position, std::sin((P - 13.5) * 2 * 2 * kPi));
    DrawLines(kBrasmo, 1.0, 1.0, DeltaMs);
  }
  gl::Flush();
}
