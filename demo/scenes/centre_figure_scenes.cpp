// The two white figures that hold the centre of the screen through the first 22
// patterns: SceneFarlitet (with the pattern 11 insert and the show's one sound cue)
// and SceneGeten. Each moves along a path chosen per pattern n = Trunc(P); the
// tables below are those paths, row by row.

#include <cmath>
#include <numbers>
#include <span>

#include "demo/demo_state.h"
#include "demo/scenes.h"
#include "demo/scenes/scene_frame.h"
#include "platform/audio.h"
#include "platform/gl_api.h"

namespace {

using namespace scenes;

constexpr double kPi = std::numbers::pi;

// What a path row sets; everything it leaves alone keeps the scene's default.
struct Figure {
  Vektor3D Position{0, -2.5, -10};
  double Alpha = 1.0;
  bool Insert = false;  // the pattern 11 insert of SceneFarlitet
};

// Rows First..Last of n; an n that no row covers (negative ones too) changes nothing.
struct PathRow {
  int First, Last;
  void (*Apply)(double P, Figure& F);
};

void ApplyPath(std::span<const PathRow> Rows, double P, Figure& F) {
  const double n = std::trunc(P);
  for (const PathRow& Row : Rows) {
    if (n >= Row.First && n <= Row.Last) Row.Apply(P, F);
  }
}

// A point of a circle (or spiral) about the screen centre in the z = -10 plane.
void OnCircle(Figure& F, double Angle, double Radius) {
  F.Position.SetX(Radius * std::cos(Angle));
  F.Position.SetY(Radius * std::sin(Angle));
}

// The path tables read row by row, as they are designed.
// clang-format off
const PathRow kFarlitetPath[] = {
    {0, 0, [](double P, Figure& F) { F.Position.SetX(3); F.Alpha = P; }},
    {1, 1, [](double P, Figure& F) { F.Position.SetX(3 - (P - 1) * 3); }},
    {2, 7, [](double P, Figure& F) { OnCircle(F, -(P - 2) * 2 * kPi - kPi / 2, 2.5); }},
    {8, 9,
     [](double P, Figure& F) {
       OnCircle(F, -(P - 8) / 3 * 2 * kPi - kPi / 2, 2.5 - (P - 8) * 2.5 / 2);
     }},
    {10, 10, [](double P, Figure& F) { F.Position.SetZ((P - 10) * 5 - 10); F.Position.SetY(0); }},
    {11, 11, [](double, Figure& F) { F.Position.SetZ(-5); F.Position.SetY(0); F.Insert = true; }},
    {12, 12,
     [](double P, Figure& F) {
       const double s = std::sin((P - 12) * kPi / 2);
       F.Position.SetZ(-5 - 5 * s);
       F.Position.SetY(-2.5 * s);
       F.Alpha = 1 - (P - 12) * 0.6;
     }},
    {13, 15, [](double P, Figure& F) { F.Position.SetX(-(P - 13)); F.Alpha = 0.4 - (P - 13) / 3 * 0.4; }},
};

const PathRow kGetenPath[] = {
    {16, 16, [](double P, Figure& F) { F.Position.SetX((P - 16) * 3 - 3); F.Alpha = 1 - (P - 16) * 0.6; }},
    {17, 20, [](double P, Figure& F) { OnCircle(F, (P - 17) * 2 * kPi - kPi / 2, 2.5); F.Alpha = 0.4; }},
    {21, 21, [](double P, Figure& F) { F.Position.SetX((P - 21) * 3); F.Alpha = 0.4 - (P - 21) * 0.4; }},
};
// clang-format on

//                          slot line  colour         scale jitter interval
constexpr SceneLook kFarlitet{0, 2.0, 1.0, 1.0, 1.0, 2.0, 1.0, 40};
constexpr SceneLook kBaaInsert{6, 1.5, 1.0, 1.0, 1.0, 2.0, 2.0, 40};
constexpr SceneLook kGeten{1, 2.0, 1.0, 1.0, 1.0, 2.0, 1.0, 40};

// The centre figures always draw their whole drawing.
constexpr double kWhole = 2.0;

// Pattern 11: a sheep drawn stroke by stroke in the upper left during the first half
// of the pattern, fading out over its last 0.3, with its bleat from pattern 11.3 on.
// The cue is tested on every frame; "not playing" keeps it from firing again while
// the sound runs, so in a normal run it starts once.
void DrawBaaInsert(double P, double DeltaMs) {
  gl::Translatef(-1, 1, -5);
  const double Alpha = ClockUpTo(11.7) ? 1.0 : 1 - (P - 11.7) / 0.3;
  const double Progress = (P - 11) / 0.5;
  if (Progress >= 0.6 && platform::Audio().IsActive(Demo.BaaChannel) != platform::kAudioPlaying) {
    platform::Audio().Play(Demo.BaaChannel, false);
  }
  DrawScene(kBaaInsert, Alpha, Progress, DeltaMs);
  gl::LoadIdentity();
}

}  // namespace

void SceneFarlitet(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  Figure F;
  ApplyPath(kFarlitetPath, P, F);
  if (F.Insert) DrawBaaInsert(P, DeltaMs);
  Translate(F.Position);
  // One clockwise turn per pattern about the figure's own centre while it circles and spirals.
  if (ClockFrom(2) && ClockBefore(10)) gl::Rotatef(static_cast<float>(-(P - 2) * 360), 0, 0, 1);
  DrawScene(kFarlitet, F.Alpha, kWhole, DeltaMs);
  gl::Flush();
}

void SceneGeten(double DeltaMs) {
  const double P = PatternPosition();
  gl::LoadIdentity();
  Figure F;
  ApplyPath(kGetenPath, P, F);
  Translate(F.Position);
  // Clockwise, against the counter-clockwise circle.
  if (ClockFrom(17) && ClockBefore(21)) gl::Rotatef(static_cast<float>(-(P - 17) * 360), 0, 0, 1);
  DrawScene(kGeten, F.Alpha, kWhole, DeltaMs);
  gl::Flush();
}
