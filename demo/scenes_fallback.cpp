// Stand-in scene routines, built only while the real ones (demo/scenes/) are not
// in the tree: each draws its animation whole, still, in the middle of the screen,
// with the colour, line factor, scale and jitter of its scene. Enough to run the
// show through its schedule and see which drawing is on screen when.
#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "platform/gl_api.h"

namespace {

struct StillScene {
  int Slot;
  double Red, Green, Blue;
  double LineFactor, Scale, JitterAmplitude, JitterInterval;
};

void DrawStill(const StillScene& scene, double DeltaMs) {
  gl::LoadIdentity();
  gl::Translatef(0.0f, 0.0f, -10.0f);
  gl::LineWidth(static_cast<GLfloat>(LineWidthBase * scene.LineFactor));
  Anims[scene.Slot]->Draw(0, scene.Scale, {scene.Red, scene.Green, scene.Blue, 1.0},
                          scene.JitterAmplitude, scene.JitterInterval, DeltaMs, false, nullptr, 2.0);
  gl::Flush();
}

}  // namespace

void SceneFarlitet(double DeltaMs) { DrawStill({0, 1, 1, 1, 1, 2.0, 1.0, 40}, DeltaMs); }
void SceneGeten(double DeltaMs) { DrawStill({1, 1, 1, 1, 1, 2.0, 1.0, 40}, DeltaMs); }
void SceneBrasmoLogo(double DeltaMs) { DrawStill({2, 0.3, 0.3, 1, 2, 2.5, 1.0, 40}, DeltaMs); }
void SceneNakentjej(double DeltaMs) { DrawStill({3, 1, 0, 1, 2, 2.0, 1.0, 40}, DeltaMs); }
void SceneKatt(double DeltaMs) { DrawStill({4, 0.5, 0.5, 1, 1.5, 2.5, 1.0, 40}, DeltaMs); }
void SceneBlomma(double DeltaMs) { DrawStill({5, 0.15, 1, 0.15, 4, 11.0, 2.0, 20}, DeltaMs); }
void SceneVostrel(double DeltaMs) { DrawStill({7, 1, 1, 1, 3, 2.0, 1.0, 40}, DeltaMs); }
void SceneAdemoby(double DeltaMs) { DrawStill({8, 1, 1, 1, 1, 4.0, 0.6, 40}, DeltaMs); }
void SceneCredits(double DeltaMs) { DrawStill({9, 1, 1, 1, 1, 4.0, 0.6, 40}, DeltaMs); }
void SceneGreets(double DeltaMs) { DrawStill({10, 1, 1, 1, 1, 4.0, 0.6, 40}, DeltaMs); }
