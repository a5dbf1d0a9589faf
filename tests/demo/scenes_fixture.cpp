/*
 * Builds the fixture the scene tests share, with a hand-made animation in every slot of Demo.Anims
 * and a reseed clock that counts its calls. ResetShow must run before each scene call: it replaces
 * every animation, sets the clock to a pattern position and rewinds the seed counter that ReRolls
 * reads. Drawings replays a gl::Recorder's calls into one Drawing per colour call.
 * ExpectedVertices and NthRandom re-run platform::Random from a known seed to predict what a Draw
 * issued.
 */
#include "tests/demo/scenes_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "anim/punkt_rita_ani.h"
#include "demo/demo_state.h"
#include "demo/scenes/scene_frame.h"
#include "platform/random.h"

namespace scenes_test {

namespace {

// Serves both as the canvas size written into the header and as the divisor that normalises points
// in ExpectedVertices.
constexpr int kCanvas = 100;

// Rows are 4 apart, so a vertex's y tells its slot: slot 0 gives row 2 and slot 3 gives row 14.
int FixtureRow(int Slot) { return 4 * Slot + 2; }

std::vector<std::uint8_t> FixtureBytes(int Slot) {
  std::vector<std::int32_t> values = {32, kCanvas, kCanvas, 0, 0, 0, 0, 0x3FF00000};
  // Adds one (x, y) pair per point, with x = k and y fixed, so the stroke is a horizontal line
  // across the canvas.
  for (int k = 0; k < kPoints; ++k) {
    values.push_back(k);
    values.push_back(FixtureRow(Slot));
  }
  // A -1, -1 pair follows the last point.
  values.push_back(-1);
  values.push_back(-1);
  std::vector<std::uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());  // little-endian host
  return bytes;
}

// Each reseed takes the current value and advances it, so its distance from kFirstSeed counts the
// re-rolls.
std::uint32_t nextSeed = kFirstSeed;

// Post-increment: the first reseed after ResetShow gets 1000 and the second gets 1001.
std::uint32_t CountingReseedClock() { return nextSeed++; }

}  // namespace

void ResetShow(double Pattern) {
  for (int slot = 0; slot < static_cast<int>(Demo.Anims.size()); ++slot) {
    const std::vector<std::uint8_t> bytes = FixtureBytes(slot);
    Demo.Anims[slot] = std::make_unique<PunktRitaAni>(PunktRitaAni::FromBytes(bytes));
  }
  Demo.LineWidthBase = kLineWidthBase;
  Demo.DemoClock = scenes::PatternMs(Pattern);
  // The counter is rewound before the clock is installed, so the first re-roll of the new
  // animations is seeded with kFirstSeed.
  nextSeed = kFirstSeed;
  platform::SetReseedClock(&CountingReseedClock);
}

// For example, after two re-rolls nextSeed is 1002, so this returns 2.
int ReRolls() { return static_cast<int>(nextSeed - kFirstSeed); }

// Translations and rotations pile up until LoadIdentity clears them. Each Color4f copies that
// state into a new Drawing, and each later Vertex3f joins the newest Drawing. Vertices that come
// before any colour are dropped.
std::vector<Drawing> Drawings(const gl::Recorder& Recorder) {
  std::vector<Drawing> drawings;
  Drawing state;  // the model-view steps and line width in force
  for (const gl::RecordedCall& call : Recorder.Calls()) {
    const std::vector<double>& a = call.args;
    if (call.name == "LoadIdentity") {
      state.Translations.clear();
      state.Rotations.clear();
    } else if (call.name == "Translatef") {
      state.Translations.push_back({a[0], a[1], a[2]});
    } else if (call.name == "Rotatef") {
      state.Rotations.push_back({a[0], a[1], a[2], a[3]});
    } else if (call.name == "LineWidth") {
      state.LineWidth = a[0];
    } else if (call.name == "Color4f") {
      // Each fixture is one stroke: one colour call per Draw.
      drawings.push_back(state);
      drawings.back().Colour = {a[0], a[1], a[2], a[3]};
    } else if (call.name == "Vertex3f" && !drawings.empty()) {
      drawings.back().Vertices.push_back({a[0], a[1], a[2]});
    }
  }
  return drawings;
}

double NthRandom(std::uint32_t Seed, int N) {
  platform::Randomize(Seed);
  double value = 0;
  // Draws N + 1 values and keeps the last, so N = 0 gives the first value after seeding.
  for (int i = 0; i <= N; ++i) value = platform::Random();
  return value;
}

std::vector<std::array<double, 3>> ExpectedVertices(const Look& L, double Progress,
                                                    std::uint32_t Seed) {
  const double p = std::clamp(Progress, 0.0, 1.0);
  // p = 0 draws 1 point and p = 0.5 draws 51. At p = 1, floor gives 100 + 1 = 101, which is capped
  // to 100.
  const int drawn = std::min(kPoints, static_cast<int>(std::floor(kPoints * p)) + 1);
  platform::Randomize(Seed);
  const double A = L.JitterAmplitude;
  std::vector<std::array<double, 3>> vertices;
  for (int k = 0; k < drawn; ++k) {
    // Two draws per point, x before y, in the same order as Draw. With A = 2, a draw of 0.5 gives
    // 2 - 1 = 1.
    const double dx = platform::Random() * A * 2 - A / 2;
    const double dy = platform::Random() * A * 2 - A / 2;
    // Centres the canvas and flips y. Row 2 with dy = 0 and Scale 1 gives 0.5 - 0.02 = 0.48, and k
    // = 50 with dx = 0 gives x = 0.
    vertices.push_back({L.Scale * ((k + dx) / kCanvas - 0.5),
                        L.Scale * (0.5 - (FixtureRow(L.Slot) + dy) / kCanvas), 0.0});
  }
  return vertices;
}

}  // namespace scenes_test
