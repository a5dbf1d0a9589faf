#include "platform/random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, SameSeedSameSequenceWithinUnitInterval) {
  auto draw = [](std::uint32_t seed) {
    platform::Randomize(seed);
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i) values.push_back(platform::Random());
    return values;
  };
  const auto a = draw(42);
  EXPECT_EQ(a, draw(42));
  EXPECT_NE(a, draw(43));
  double sum = 0;
  for (double v : a) {
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    sum += v;
  }
  EXPECT_NEAR(sum / a.size(), 0.5, 0.05);
}

TEST(Random, ReseedClockIsReplaceable) {
  platform::SetReseedClock([]() -> std::uint32_t { return 1234; });
  EXPECT_EQ(platform::ReseedClockValue(), 1234u);
  platform::SetReseedClock(nullptr);
  const std::uint32_t a = platform::ReseedClockValue();
  const std::uint32_t b = platform::ReseedClockValue();
  EXPECT_NE(a, b);  // the real counter runs in nanoseconds
}
