#pragma once
// What every scene routine shares: the music grid turned into pattern positions,
// the program's Min, and the steps of the scene frame (translate to a Vektor3D,
// set the line width, draw one animation slot with a colour and a reveal).
//
// Windows are tested on DemoClock in ms against a pattern turned into ms, so that
// a clock exactly on a boundary lands in the window that starts there.

#include <array>

#include "anim/vektor3d.h"

namespace scenes {

// A pattern position turned into ms, as every threshold is compared: one row of the
// music lasts 1000/7 ms, one pattern 16 rows.
constexpr double PatternMs(double Pattern) { return Pattern * 16000.0 / 7.0; }

// P, the pattern position of DemoClock: DemoClock / (1000/7) / 16, evaluated as
// DemoClock * 7 / 16000. For a clock set to a boundary in ms that form gives the
// pattern back exactly at every whole pattern where a path changes its row, and at
// 11.3, so n = Trunc(P) and the sound cue's test agree with the ms windows there;
// the other form gives 10.999... at pattern 11, and no insert on that frame.
double PatternPosition();

// DemoClock against a pattern boundary.
bool ClockBefore(double Pattern);  // DemoClock <  Pattern
bool ClockFrom(double Pattern);    // DemoClock >= Pattern
bool ClockAfter(double Pattern);   // DemoClock >  Pattern
bool ClockUpTo(double Pattern);    // DemoClock <= Pattern

// A unless A > B, then B; an unordered comparison (NaN) gives A.
constexpr double Min(double A, double B) { return A > B ? B : A; }

constexpr double Squared(double V) { return V * V; }

// How a scene draws one animation: which slot, its line factor, its colour without
// the alpha, and the arguments of Draw that stay fixed.
struct SceneLook {
  int Slot;
  double LineFactor;
  double Red, Green, Blue;
  double Scale;
  double JitterAmplitude;
  double JitterInterval;
};

// glTranslatef with the position, in single precision.
void Translate(const Vektor3D& Position);

// glLineWidth with LineWidthBase times the look's line factor, then DrawLines.
void DrawScene(const SceneLook& Look, double Alpha, double Progress, double DeltaMs);

// Draw of frame 0 of the look's slot, without trails, keeping the line width set before.
void DrawLines(const SceneLook& Look, double Alpha, double Progress, double DeltaMs);

}  // namespace scenes
