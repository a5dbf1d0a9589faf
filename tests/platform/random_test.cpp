/*
 * Tests the seeded process-wide generator in platform/random.h. The same seed must repeat its
 * sequence of values in [0, 1). The reseed clock can be replaced and put back. The bulk forms,
 * FillRandom and a RandomRun, must hand out exactly the values that single Random calls would, and
 * leave the generator at the same point.
 */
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
  // The mean of 1000 uniform draws should lie within 0.05 of 0.5.
  EXPECT_NEAR(sum / a.size(), 0.5, 0.05);
}

TEST(Random, ReseedClockIsReplaceable) {
  platform::SetReseedClock([]() -> std::uint32_t { return 1234; });
  EXPECT_EQ(platform::ReseedClockValue(), 1234u);
  // Passing nullptr puts back the real clock, whose successive reads differ.
  platform::SetReseedClock(nullptr);
  const std::uint32_t a = platform::ReseedClockValue();
  const std::uint32_t b = platform::ReseedClockValue();
  EXPECT_NE(a, b);  // the real counter runs in nanoseconds
}

// The bulk forms hand out the one-at-a-time sequence and leave the generator
// where that many calls would: the scenes drawing after a re-roll see the same values.
TEST(Random, BulkDrawsMatchOneAtATime) {
  const struct {
    std::uint32_t seed;
    std::size_t length;
  } cases[] = {{0, 0}, {1, 1}, {42, 2}, {7, 3}, {0xFFFFFFFFu, 17}, {1234, 1001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.length << " values");
    platform::Randomize(c.seed);
    // One value more than the bulk length, so the draw that follows a bulk call can be checked.
    std::vector<double> single(c.length + 1);
    for (double& v : single) v = platform::Random();

    platform::Randomize(c.seed);
    std::vector<double> filled(c.length);
    platform::FillRandom(filled);
    EXPECT_EQ(filled, std::vector<double>(single.begin(), single.end() - 1));
    EXPECT_EQ(platform::Random(), single.back());

    platform::Randomize(c.seed);
    std::vector<double> run;
    {
      platform::RandomRun draws;
      for (std::size_t i = 0; i < c.length; ++i) {
        // Next is interleaved with Bits scaled by 1/2^32, and the two must agree with Random at
        // every step.
        run.push_back(i % 2 == 0 ? draws.Next() : draws.Bits() * (1.0 / 4294967296.0));
      }
    }
    EXPECT_EQ(run, filled);
    // After the RandomRun's scope ends, the shared generator continues right after the run's
    // values.
    EXPECT_EQ(platform::Random(), single.back());
  }
}
