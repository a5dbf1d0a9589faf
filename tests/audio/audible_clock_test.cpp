// The callback accounting against a simulated device: a speaker that plays
// frame f at f / rate seconds, and callbacks that come two periods ahead of it,
// some of them late.
#include "platform/portable/audible_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

namespace platform {
namespace {

constexpr int kRate = 44100;
constexpr std::uint32_t kPeriod = 1024;

std::uint64_t NanosOfFrame(double frame) { return static_cast<std::uint64_t>(frame * 1e9 / kRate); }

TEST(AudibleClock, FollowsTheSpeakerSmoothlyWithoutRunningAhead) {
  AudibleClock clock(kRate, 2 * kPeriod);
  const std::uint64_t start_ns = 1'000'000'000;
  std::uint64_t handed = 0;
  std::uint64_t next_callback_ns = start_ns;
  double previous = -1e18;
  double worst_behind_ms = 0;
  double largest_step_ms = 0;
  // Query every millisecond for two seconds; callbacks fire when due, every
  // third one 3 ms late as on a busy machine.
  for (std::uint64_t now = start_ns; now < start_ns + 2'000'000'000; now += 1'000'000) {
    while (next_callback_ns <= now) {
      const int index = static_cast<int>(handed / kPeriod);
      const std::uint64_t late = index % 3 == 2 ? 3'000'000 : 0;
      clock.OnCallback(handed, kPeriod, next_callback_ns + late);
      handed += kPeriod;
      // Due when the device has room: the speaker is two periods behind.
      next_callback_ns = start_ns + NanosOfFrame(static_cast<double>(handed));
    }
    const double heard = clock.Heard(now);
    const double speaker = (now - start_ns) * double(kRate) / 1e9 - 2.0 * kPeriod;
    if (speaker > 0) {
      ASSERT_LE(heard, speaker + 1)
          << "ahead of the speaker at " << (now - start_ns) / 1e6 << " ms";
      worst_behind_ms = std::max(worst_behind_ms, (speaker - heard) * 1000 / kRate);
    }
    ASSERT_GE(heard, previous) << "went back";
    if (previous > 0)
      largest_step_ms = std::max(largest_step_ms, (heard - previous) * 1000 / kRate);
    previous = heard;
  }
  std::printf("at most %.2f ms behind the speaker; largest step in 1 ms: %.2f ms\n",
              worst_behind_ms, largest_step_ms);
  EXPECT_LT(worst_behind_ms, 4.0);          // the late callbacks' 3 ms
  EXPECT_LT(largest_step_ms, 1000.0 / 60);  // finer than a picture frame
}

TEST(AudibleClock, StopsAtWhatTheNextCallbackWillFindWhenCallbacksStall) {
  AudibleClock clock(kRate, 2 * kPeriod);
  clock.OnCallback(10 * kPeriod, kPeriod, 0);
  EXPECT_DOUBLE_EQ(clock.Heard(0), 8.0 * kPeriod);
  EXPECT_NEAR(clock.Heard(NanosOfFrame(kPeriod / 2.0)), 8.5 * kPeriod, 1);
  EXPECT_DOUBLE_EQ(clock.Heard(5'000'000'000), 9.0 * kPeriod) << "capped";
  clock.OnCallback(11 * kPeriod, kPeriod, 5'000'000'000);
  EXPECT_DOUBLE_EQ(clock.Heard(5'000'000'000), 9.0 * kPeriod);
}

}  // namespace
}  // namespace platform
