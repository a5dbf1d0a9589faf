// The three inserts of patterns 2 to 7.5, drawn while the centre figure circles:
// the logo that flies in, flips and flies out through the viewer (SceneBrasmoLogo),
// the drawing that shakes harder and harder (SceneKatt), and the drawing that bobs,
// tips over and orbits through the viewer's position (SceneNakentjej).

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

//                            slot line  colour          scale jitter interval
constexpr SceneLook kBrasmoLogo{2, 2.0, 0.3, 0.3, 1.0, 2.5, 1.0, 40};
constexpr SceneLook kKatt{4, 1.5, 0.5, 0.5, 1.0, 2.5, 0.0, 40};  // jitter: the shake strength
constexpr SceneLook kNakentjej{3, 2.0, 1.0, 0.0, 1.0, 2.0, 1.0, 40};

void RotateAboutX(double Degrees) { gl::Rotatef(static_cast<float>(Degrees), 1, 0, 0); }

}  // namespace

void SceneBrasmoLogo(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  // From z -100 to -10 in the first quarter, then through the near plane in the last.
  Vektor3D Position(0, -0.5, Min(P - 2, 0.25) / 0.25 * 90 - 100);
  if (ClockFrom(2.75)) Position.SetZ((P - 2.75) / 0.25 * 10 - 10);
  Translate(Position);
  // Two flips about the horizontal axis in the second quarter, both bounds excluded.
  if (ClockAfter(2.25) && ClockBefore(2.5)) RotateAboutX((P - 2.25) / 0.25 * 360 * 2);
  DrawScene(kBrasmoLogo, 1.0, Min(P - 2, 0.5) / 0.5, DeltaMs);
  gl::Flush();
}

void SceneKatt(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  // A new random place on every frame, within +-s/70 of the axis; s also boils the strokes.
  const double s = (P - 3) * 6;
  const double R1 = platform::Random();
  const double R2 = platform::Random();
  Vektor3D Position((R1 * s - s / 2) / 35, (R2 * s - s / 2) / 35, -9);
  Translate(Position);
  double Alpha;
  if (ClockBefore(3.25)) {
    Alpha = Squared((P - 3) / 0.25);
  } else if (ClockBefore(4.25)) {
    Alpha = 1.0;
  } else {
    Alpha = 1 - Squared((P - 4.25) / 0.25);
  }
  SceneLook Look = kKatt;
  Look.JitterAmplitude = s;
  DrawScene(Look, Alpha, 1.0, DeltaMs);
  gl::Flush();
}

// Windows include their start and exclude their end.
void SceneNakentjej(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  Vektor3D Position(0, 0, -7);
  if (ClockFrom(4.5) && ClockBefore(5)) {
    Position.SetZ(Position.GetZ() + 5.9 * std::sin((P - 4.5) / 0.5 * 2 * kPi));
  } else if (ClockFrom(5) && ClockBefore(5.2)) {
    Position.SetZ(Position.GetZ() + 5.9 * std::sin((P - 5) / 0.2 * 2 * kPi));
  } else if (ClockFrom(5.2) && ClockBefore(5.4)) {
    Position.SetY(-(P - 5.2) / 0.2 * 2);
  } else if (ClockFrom(5.4) && ClockBefore(5.5)) {
    Position.SetY(-2);
  } else if (ClockFrom(5.5)) {
    // Two orbits per pattern in the vertical plane through the viewer.
    const double a = (P - 5.5) * 2 * 2 * kPi - kPi / 2;
    Position.SetZ(8 * std::cos(a) - 7);
    Position.SetY(2 * std::sin(a));
  }
  Translate(Position);
  if (ClockFrom(5) && ClockBefore(5.2)) {
    gl::Rotatef(static_cast<float>(30 * std::sin((P - 5) / 0.2 * kPi * 2)), 0, 0, 1);
  } else if (ClockFrom(5.2) && ClockBefore(5.4)) {
    RotateAboutX(-90 * std::sin((P - 5.2) / 0.2 * kPi / 2));
  } else if (ClockFrom(5.4) && ClockBefore(5.5)) {
    RotateAboutX(-90);
  } else if (ClockFrom(5.5)) {
    RotateAboutX(-90 - (P - 5.5) * 2 * 360);
  }
  DrawScene(kNakentjej, 1.0, 1.0, DeltaMs);
  gl::Flush();
}
