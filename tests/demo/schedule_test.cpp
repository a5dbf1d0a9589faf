// The scene schedule at and around its thresholds: which routines, in which order.
#include "demo/schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Turns ScheduleAt's ids into names in the order they are returned, so a failure prints a readable
// list and the comparison also checks draw order.
std::vector<std::string> NamesAt(double clockMs) {
  std::vector<std::string> names;
  for (SceneId id : ScheduleAt(clockMs)) names.push_back(SceneName(id));
  return names;
}

// Converts at 16000 / 7 ms per pattern, so P = 2 is about 4571.43 ms and P = -3 gives a negative
// clock.
double Ms(double P) { return P * 16000.0 / 7.0; }
// Returns the largest double below ms, so each pair of cases puts the switch at exactly the
// threshold and not one step earlier.
double JustBelow(double ms) { return std::nextafter(ms, -std::numeric_limits<double>::infinity()); }

struct Case {
  const char* label;
  double clockMs;
  std::vector<std::string> scenes;
};

// Each threshold is paired with the value just below it, so every case shows which routines start
// or stop there.
TEST(Schedule, RoutinesAndDrawOrderByPatternPosition) {
  const std::vector<Case> cases = {
      {"P = -3 (uptime under 30 s)", Ms(-3), {"SceneFarlitet"}},
      {"P = 0", 0.0, {"SceneFarlitet"}},
      {"just below P = 2", JustBelow(Ms(2)), {"SceneFarlitet"}},
      {"P = 2", Ms(2), {"SceneBrasmoLogo", "SceneFarlitet"}},
      {"just below P = 3", JustBelow(Ms(3)), {"SceneBrasmoLogo", "SceneFarlitet"}},
      {"P = 3", Ms(3), {"SceneKatt", "SceneFarlitet"}},
      {"just below P = 4.5", JustBelow(Ms(4.5)), {"SceneKatt", "SceneFarlitet"}},
      {"P = 4.5", Ms(4.5), {"SceneBlomma", "SceneNakentjej", "SceneFarlitet"}},
      {"just below P = 7.5",
       JustBelow(Ms(7.5)),
       {"SceneBlomma", "SceneNakentjej", "SceneFarlitet"}},
      {"P = 7.5", Ms(7.5), {"SceneBlomma", "SceneFarlitet"}},
      {"just below P = 11", JustBelow(Ms(11)), {"SceneBlomma", "SceneFarlitet"}},
      {"P = 11", Ms(11), {"SceneBlomma", "SceneFarlitet", "SceneVostrel"}},
      {"just below P = 12", JustBelow(Ms(12)), {"SceneBlomma", "SceneFarlitet", "SceneVostrel"}},
      {"P = 12", Ms(12), {"SceneBlomma", "SceneFarlitet", "SceneAdemoby", "SceneVostrel"}},
      {"just below P = 16",
       JustBelow(Ms(16)),
       {"SceneBlomma", "SceneFarlitet", "SceneAdemoby", "SceneVostrel"}},
      {"P = 16", Ms(16), {"SceneBlomma", "SceneGeten", "SceneCredits"}},
      {"just below P = 22", JustBelow(Ms(22)), {"SceneBlomma", "SceneGeten", "SceneCredits"}},
      {"P = 22", Ms(22), {"SceneGreets"}},
      {"P = 25 (after the last fade, until the music ends)", Ms(25), {"SceneGreets"}},
  };
  for (const Case& c : cases) {
    // The label and the clock in ms go into the failure message, because the clock alone does not
    // show which threshold failed.
    EXPECT_EQ(NamesAt(c.clockMs), c.scenes) << c.label << " (" << c.clockMs << " ms)";
  }
}

// Checks the production PatternMs against the same 16000 / 7 grid that Ms uses, so the thresholds
// above are tested in the right units.
TEST(Schedule, ThresholdsInMsAreThoseOfTheMusicGrid) {
  EXPECT_NEAR(PatternMs(2), 4571.429, 0.001);
  EXPECT_NEAR(PatternMs(4.5), 10285.714, 0.001);
  EXPECT_NEAR(PatternMs(16), 36571.429, 0.001);
  EXPECT_NEAR(PatternMs(22), 50285.714, 0.001);
}

}  // namespace
