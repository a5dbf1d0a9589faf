// The close of the show: the credits that slide in from the right over the second
// centre figure (SceneCredits), then the greetings that fade in and out until the
// music ends (SceneGreets).

#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "demo/scenes/scene_frame.h"
#include "platform/gl_api.h"

namespace {

using namespace scenes;

//                           slot line  colour         scale jitter interval
constexpr SceneLook kCredits{9, 1.0, 1.0, 1.0, 1.0, 4.0, 0.6, 40};
constexpr SceneLook kGreets{10, 1.0, 1.0, 1.0, 1.0, 4.0, 0.6, 40};

}  // namespace

void SceneCredits(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  // Slides from x 10 toward 6.667 during pattern 16, then jumps to the centre at 17.
  Vektor3D Position(ClockBefore(17) ? 10 - (P - 16) * 10 / 3 : 0, 0, -5);
  Translate(Position);
  // The fade-in reaches only 0.25 by 16.5, where the alpha jumps to 1.
  const double Alpha = ClockBefore(16.5) ? Squared(P - 16) : 1.0;
  DrawScene(kCredits, Alpha, 1.0, DeltaMs);
  gl::Flush();
}

void SceneGreets(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  Vektor3D Position(0, 0, -5);
  Translate(Position);
  // Past pattern 23.9 the alpha turns negative; it goes to Draw as it is and the
  // GL clamps it, so the frames stay black until the music ends.
  double Alpha;
  if (ClockBefore(22.5)) {
    Alpha = Squared((P - 22) / 0.5);
  } else if (ClockUpTo(23.5)) {
    Alpha = 1.0;
  } else {
    Alpha = 1 - Squared((P - 23.5) / 0.4);
  }
  DrawScene(kGreets, Alpha, 1.0, DeltaMs);
  gl::Flush();
}
