// The jitter state machine: when offsets are rolled anew, and what they hold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "anim/punkt_rita_ani.h"
#include "platform/fake/gl_recorder.h"
#include "platform/random.h"
#include "tests/anim/ani_bytes.h"

using namespace anitest;

namespace {

// Every re-roll reseeds from this clock exactly once, so it counts the re-rolls.
int reseeds = 0;
// Pre-increments, so the first re-roll is seeded with 1 and each later one with a new value.
std::uint32_t CountingClock() { return std::uint32_t(++reseeds); }

// SetUp zeroes the counter before installing the clock; TearDown's nullptr restores the default
// clock for later tests.
class JitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reseeds = 0;
    platform::SetReseedClock(&CountingClock);
  }
  void TearDown() override { platform::SetReseedClock(nullptr); }
  gl::Recorder gl_;  // keeps the draws off the real GL
};

// Fixes every other Draw argument, so each test varies only amplitude, interval, time step and
// frame.
void DrawOnce(PunktRitaAni& ani, double amplitude, double interval, double delta,
              std::int32_t frame = 0) {
  ani.Draw(frame, 2, {1, 1, 1, 1}, amplitude, interval, delta, false, nullptr, 1);
}

// One frame on a 100 x 100 canvas: 10, 20, 30, 40 and its -1, so five offset entries.
PunktRitaAni Small() { return PunktRitaAni::FromBytes(Ani(100, 100, {10, 20, 30, 40, -1, -1})); }

}  // namespace

// At interval 40 and 16.67 ms steps the loaded countdown is 0, so call 1 re-rolls and sets 40
// unreduced; calls 2 to 4 subtract to 23.33, 6.67 and -10; call 5 finds it at or below zero and
// re-rolls.
TEST_F(JitterTest, CountdownFollowsShowTime) {
  PunktRitaAni ani = Small();
  const double expected[] = {40, 40 - 1000.0 / 60, 40 - 2000.0 / 60, 40 - 3000.0 / 60,
                             40, 40 - 1000.0 / 60};
  for (double countdown : expected) {
    DrawOnce(ani, 1, 40, 1000.0 / 60);
    EXPECT_NEAR(ani.Jitter.Countdown, countdown, 1e-9);
  }
  EXPECT_NEAR(expected[1], 23.3, 0.05);
  EXPECT_NEAR(expected[2], 6.7, 0.05);
  EXPECT_NEAR(expected[3], -10, 1e-9);
}

// Each case starts a fresh animation at countdown 0, so call 1 always re-rolls; at interval 20 the
// countdown runs 20, 3.33, -13.33, so call 4 re-rolls. A zero step never brings 40 down, and a NaN
// interval must count as run out on every call.
TEST_F(JitterTest, RerollsOnTheCallsTheIntervalGives) {
  const struct {
    const char* name;
    double interval, delta;
    int calls;
    std::vector<int> rerolls;  // 1-based call numbers
  } cases[] = {
      {"interval 40 at 60 fps: every fourth call", 40, 1000.0 / 60, 12, {1, 5, 9}},
      {"interval 20 at 60 fps: every third call", 20, 1000.0 / 60, 9, {1, 4, 7}},
      {"interval 0: every call", 0, 1000.0 / 60, 4, {1, 2, 3, 4}},
      {"negative interval: every call", -5, 1000.0 / 60, 3, {1, 2, 3}},
      {"clock standing still: only the first", 40, 0, 6, {1}},
      {"NaN interval restarts every call",
       std::numeric_limits<double>::quiet_NaN(),
       16,
       3,
       {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PunktRitaAni ani = Small();
    std::vector<int> rerolls;
    for (int call = 1; call <= c.calls; ++call) {
      const int before = reseeds;
      DrawOnce(ani, 1, c.interval, c.delta);
      if (reseeds != before) rerolls.push_back(call);
      // At most one reseed per Draw, so the reseed count is the re-roll count.
      EXPECT_LE(reseeds - before, 1);
    }
    EXPECT_EQ(rerolls, c.rerolls);
  }
}

// Frames load stale. Drawing frame 1 rolls only it; frame 0 then rolls on its first draw although
// the countdown (40 - 16 = 24) is still running.
TEST_F(JitterTest, OnlyTheDrawnFrameIsRerolled) {
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, {1, 2, -1, 3, 4, -1, -1}));
  DrawOnce(ani, 1, 40, 16, 1);
  EXPECT_EQ(ani.Jitter.Stale, (std::vector<bool>{true, false}));
  EXPECT_EQ(ani.Jitter.Offsets[0][0].DX, 0.0);
  DrawOnce(ani, 1, 40, 16,
           0);  // still within the interval: frame 0 rolls now, frame 1 keeps its offsets
  EXPECT_EQ(reseeds, 2);
  EXPECT_EQ(ani.Jitter.Stale, (std::vector<bool>{false, false}));
}

TEST_F(JitterTest, OffsetsLieInMinusHalfToThreeHalvesOfTheAmplitude) {
  std::vector<std::int32_t> body;
  for (int i = 0; i < 2000; ++i) body.insert(body.end(), {i % 512, i / 4});
  body.insert(body.end(), {-1, -1});
  // 2000 points give 4001 entries, 8002 values: enough for the extremes to fall within 1% of the
  // bounds and the mean within 3% of A/2.
  PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(512, 512, body));
  for (double a : {2.0, 0.4}) {
    SCOPED_TRACE(a);
    DrawOnce(ani, a, 0, 16);
    double low = 1e9, high = -1e9, sum = 0;
    for (const auto& offset : ani.Jitter.Offsets[0]) {
      for (double d : {offset.DX, offset.DY}) {
        EXPECT_GE(d, -a / 2);
        EXPECT_LT(d, 3 * a / 2);
        low = std::min(low, d);
        high = std::max(high, d);
        sum += d;
      }
    }
    const double count = 2.0 * double(ani.Jitter.Offsets[0].size());
    EXPECT_NEAR(low, -a / 2, a * 0.01);
    EXPECT_NEAR(high, 3 * a / 2, a * 0.01);
    EXPECT_NEAR(sum / count, a / 2, a * 0.03);  // not centred: the drawing sits A/2 off
  }
  DrawOnce(ani, 0, 0, 16);
  for (const auto& offset : ani.Jitter.Offsets[0]) {
    EXPECT_EQ(offset.DX, 0.0);
    EXPECT_EQ(offset.DY, 0.0);
  }
}

TEST_F(JitterTest, ReseedingFromAFixedClockRepeatsTheOffsets) {
  // Both animations reseed with 77 inside Draw, so a generator call between them cannot change
  // their offsets.
  platform::SetReseedClock([]() -> std::uint32_t { return 77; });
  PunktRitaAni first = Small(), second = Small();
  DrawOnce(first, 1, 40, 16);
  platform::Random();  // a scene drawing from the generator in between changes nothing
  DrawOnce(second, 1, 40, 16);
  for (std::size_t i = 0; i < first.Jitter.Offsets[0].size(); ++i) {
    EXPECT_EQ(first.Jitter.Offsets[0][i].DX, second.Jitter.Offsets[0][i].DX);
    EXPECT_EQ(first.Jitter.Offsets[0][i].DY, second.Jitter.Offsets[0][i].DY);
  }
  EXPECT_NE(first.Jitter.Offsets[0][0].DX, first.Jitter.Offsets[0][1].DX);
}

// A re-roll takes Random() * A * 2 - A / 2 to the last bit, DX then DY entry by
// entry, and leaves the generator after exactly those draws, whatever A is.
TEST_F(JitterTest, OffsetsAreTheRandomSequenceScaledToTheLastBit) {
  // Frame {10, 20, -2, 30, 40, 50, 60, -1} has eight entries, sixteen draws. Comparing bits rather
  // than values makes signed zeros, NaN and subnormal results match too, pinning the order of the
  // operations.
  platform::SetReseedClock([]() -> std::uint32_t { return 99; });
  const double amplitudes[] = {0.0,
                               -0.0,
                               0.4,
                               2.0,
                               3.7,
                               -1.5,
                               1e-310,
                               1e300,
                               0x1p-901,
                               0x1p-899,
                               0x1p900,
                               0x1p901,
                               std::numeric_limits<double>::quiet_NaN(),
                               INFINITY};
  auto bits = [](double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
  };
  for (const double a : amplitudes) {
    SCOPED_TRACE(a);
    PunktRitaAni ani = PunktRitaAni::FromBytes(Ani(100, 100, {10, 20, -2, 30, 40, 50, 60, -1, -1}));
    DrawOnce(ani, a, 40, 16);
    // After reseeding with 99 and replaying two draws per entry, the next value must equal this
    // one, proving Draw took exactly those draws.
    const double after = platform::Random();
    platform::Randomize(99);
    for (const auto& offset : ani.Jitter.Offsets[0]) {
      const double dx = platform::Random(), dy = platform::Random();
      EXPECT_EQ(bits(offset.DX), bits(dx * a * 2 - a / 2));
      EXPECT_EQ(bits(offset.DY), bits(dy * a * 2 - a / 2));
    }
    EXPECT_EQ(after, platform::Random());
  }
}
