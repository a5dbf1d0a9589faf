/*
 * Turns DemoClock into pattern positions and boundary tests, and draws one SceneLook. DrawScene
 * sets the line width from the look, then DrawLines draws frame 0 of the look's animation slot.
 * Both read the shared Demo state, so Demo.Anims must hold an animation at Look.Slot before either
 * is called.
 */
#include "demo/scenes/scene_frame.h"

#include "demo/demo_state.h"
#include "platform/gl_api.h"

namespace scenes {

// A DemoClock of 16000 ms gives pattern 7.0 exactly.
double PatternPosition() { return Demo.DemoClock * 7.0 / 16000.0; }

bool ClockBefore(double Pattern) { return Demo.DemoClock < PatternMs(Pattern); }
bool ClockFrom(double Pattern) { return Demo.DemoClock >= PatternMs(Pattern); }
bool ClockAfter(double Pattern) { return Demo.DemoClock > PatternMs(Pattern); }
bool ClockUpTo(double Pattern) { return Demo.DemoClock <= PatternMs(Pattern); }

void Translate(const Vektor3D& Position) {
  gl::Translatef(static_cast<float>(Position.GetX()), static_cast<float>(Position.GetY()),
                 static_cast<float>(Position.GetZ()));
}

void DrawScene(const SceneLook& Look, double Alpha, double Progress, double DeltaMs) {
  // This is set first because DrawLines keeps whatever line width is current.
  gl::LineWidth(static_cast<float>(Demo.LineWidthBase * Look.LineFactor));
  DrawLines(Look, Alpha, Progress, DeltaMs);
}

void DrawLines(const SceneLook& Look, double Alpha, double Progress, double DeltaMs) {
  Demo.Anims[Look.Slot]->Draw(0, Look.Scale, {Look.Red, Look.Green, Look.Blue, Alpha},
                              Look.JitterAmplitude, Look.JitterInterval, DeltaMs, false, nullptr,
                              Progress);
}

}  // namespace scenes
