/*
 * Tests the display-mode catalogue builder against a fake display driver. Each test empties the
 * global DisplayModes array, installs the fake, and sets which modes the fake lists and which it
 * accepts. It then runs ExtendModeCatalogue or TryAddMode and reads the array back as FakeMode
 * values. The cases cover dropping duplicates, refresh and depth floors, and a probe mode whose
 * refusal brings in the fixed fallback table. They also cover the 500-entry cap, rebuilding
 * without adding anything, and label formatting.
 */
#include "setup/display_mode_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_display_modes.h"

namespace {

using platform::FakeMode;

struct CatalogueCase {
  const char* name;
  std::vector<FakeMode> listed;
  std::vector<FakeMode> accepted;  // besides the listed ones
  // When true the fake accepts any mode it is asked to test, so the probe is accepted too.
  bool acceptEverything;
  std::vector<FakeMode> expected;
};

// Copies only the first DisplayModeCount entries, so comparisons check both the contents and the
// order of the global array.
std::vector<FakeMode> Catalogue() {
  std::vector<FakeMode> modes;
  for (int i = 0; i < DisplayModeCount; ++i) {
    const DisplayModeEntry& e = DisplayModes[i];
    modes.push_back({e.Width, e.Height, e.BitsPerPixel, e.Refresh});
  }
  return modes;
}

class FakeDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catalogue is global state; without this reset, entries from one test would stay in the
    // array for the next.
    DisplayModeCount = 0;
    platform::SetDisplayDriver(&display);
  }
  // Uninstalls the fake before the fixture member it points to is destroyed.
  void TearDown() override { platform::SetDisplayDriver(nullptr); }
  platform::FakeDisplayDriver display;
};

class CatalogueTest : public FakeDisplayTest, public ::testing::WithParamInterface<CatalogueCase> {};

TEST_P(CatalogueTest, HoldsExactlyTheExpectedModesInOrder) {
  const CatalogueCase& c = GetParam();
  display.listed = c.listed;
  // Every listed mode is also accepted, so only the extra accepted modes decide which fixed-table
  // candidates enter.
  display.accepted = c.listed;
  display.accepted.insert(display.accepted.end(), c.accepted.begin(), c.accepted.end());
  display.acceptEverything = c.acceptEverything;
  ExtendModeCatalogue();
  EXPECT_EQ(Catalogue(), c.expected);
}

const FakeMode k1024{1024, 768, 32, 60};
const FakeMode k800{800, 600, 32, 60};

INSTANTIATE_TEST_SUITE_P(
    Modes, CatalogueTest,
    ::testing::Values(
        CatalogueCase{"DuplicatesGiveOneEntry", {k1024, k800, k1024, k800}, {}, true, {k1024, k800}},
        CatalogueCase{"LowRatesNeverEnterEvenFirst",
                      {{1024, 768, 32, 0}, {1024, 768, 32, 1}, {1024, 768, 32, 49}, k800},
                      {},
                      true,
                      {k800}},
        CatalogueCase{"LowDepthsNeverEnterEvenFirst",
                      {{1024, 768, 4, 60}, {1024, 768, 1, 60}, {1024, 768, 7, 60}, {640, 480, 8, 50}},
                      {},
                      true,
                      {{640, 480, 8, 50}}},
        CatalogueCase{"AcceptedProbeGivesOnlyEnumeratedModes", {k1024, k800}, {}, true, {k1024, k800}},
        CatalogueCase{"RefusedProbeAddsAcceptedFixedModesAfterwardsWithoutRepeats",
                      {k1024, {320, 240, 16, 60}},
                      {{512, 384, 32, 80}, {320, 200, 8, 70}, {320, 240, 16, 60}, {320, 240, 15, 50},
                       {320, 200, 8, 50}, {333, 200, 8, 50}, {320, 200, 8, 65}},
                      false,
                      {k1024,
                       {320, 240, 16, 60},
                       {320, 200, 8, 50},
                       {320, 200, 8, 70},
                       {320, 240, 15, 50},
                       {512, 384, 32, 80}}},
        CatalogueCase{"NothingAcceptableLeavesItEmpty",
                      {{1024, 768, 24, 0}},
                      {},
                      false,
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

class CatalogueLimitTest : public FakeDisplayTest {};

TEST_F(CatalogueLimitTest, FiveHundredAcceptableModesStopEverythingAtFiveHundred) {
  // The widths run from 640 to 1239, and all 600 are accepted, but only the first 500 (640 to
  // 1139) fit.
  for (std::uint32_t i = 0; i < 600; ++i) display.listed.push_back({640 + i, 480, 32, 60});
  display.accepted = display.listed;
  // This mode is accepted, but it must not appear because the cap is already reached.
  display.accepted.push_back({320, 200, 8, 50});  // a fixed-table mode that must not enter
  ExtendModeCatalogue();
  ASSERT_EQ(DisplayModeCount, 500);
  // The 500th entry is at index 499, which is width 640 + 499 = 1139.
  EXPECT_EQ(Catalogue().back(), (FakeMode{640 + 499, 480, 32, 60}));
  // Past 500 the driver was asked nothing more: 500 candidates and the probe.
  EXPECT_EQ(display.tested.size(), 501u);
}

TEST_F(CatalogueLimitTest, TheFixedTableStopsAtFiveHundredToo) {
  for (std::uint32_t i = 0; i < 490; ++i) display.listed.push_back({640 + i, 480, 32, 60});
  display.accepted = display.listed;
  // Accepts every row of the fixed table at every fallback rate, so the ten slots left after 490
  // listed modes are filled from the table.
  for (const FallbackResolution& row : FallbackResolutions)
    for (std::uint32_t rate : FallbackRefreshRates)
      display.accepted.push_back({row.Width, row.Height, row.BitsPerPixel, rate});
  ExtendModeCatalogue();
  ASSERT_EQ(DisplayModeCount, 500);
  // The fixed table follows the listed modes, starting with its first row at its first rate.
  EXPECT_EQ(Catalogue()[490], (FakeMode{320, 200, 8, 50}));
  EXPECT_EQ(Catalogue()[499], (FakeMode{320, 200, 15, 80}));
}

// Nothing is listed and acceptEverything stays false, so the probe is refused.
TEST_F(CatalogueLimitTest, ProbeIsFortyTwoByThirtySevenAtEightBitsAndFiftyHertz) {
  ExtendModeCatalogue();
  ASSERT_FALSE(display.tested.empty());
  EXPECT_EQ(display.tested.front(), (FakeMode{42, 37, 8, 50}));
  // Refused: then every one of the 300 fixed-table candidates is tested.
  EXPECT_EQ(display.tested.size(), 301u);
}

TEST_F(CatalogueLimitTest, ASecondBuildAddsNothingNew) {
  display.listed = {k1024, k800};
  display.accepted = display.listed;
  ExtendModeCatalogue();
  // The second call finds each mode already present and adds no repeats.
  ExtendModeCatalogue();
  EXPECT_EQ(Catalogue(), (std::vector<FakeMode>{k1024, k800}));
}

struct LabelCase {
  FakeMode mode;
  const char* label;
};

class LabelTest : public FakeDisplayTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelTest, FormatsWidthHeightRateDepthInAtMostFortyCharacters) {
  const LabelCase& c = GetParam();
  // Built by hand so that TryAddMode is exercised directly, without enumeration or the probe.
  platform::DevMode mode;
  mode.dmPelsWidth = c.mode.width;
  mode.dmPelsHeight = c.mode.height;
  mode.dmBitsPerPel = c.mode.bitsPerPixel;
  mode.dmDisplayFrequency = c.mode.refresh;
  display.acceptEverything = true;
  TryAddMode(mode);
  ASSERT_EQ(DisplayModeCount, 1);
  // The fields are printed as signed 32-bit values, so 4294967295 shows as -1.
  EXPECT_EQ(LabelOf(DisplayModes[0]), c.label);
  // For the 2147483647 case the full text would run past 40 characters, so it is cut just after
  // "Hz,", which is exactly 40 characters (10+3+10+3+10+4).
  EXPECT_LE(DisplayModes[0].LabelLength, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelTest,
    ::testing::Values(LabelCase{{1024, 768, 32, 60}, "1024 x 768 x 60 Hz, 32 bpp"},
                      LabelCase{{320, 200, 15, 70}, "320 x 200 x 70 Hz, 15 bpp"},
                      // The widest values the driver's 32-bit fields can carry are cut at 40.
                      LabelCase{{4294967295u, 4294967295u, 4294967295u, 4294967295u},
                                "-1 x -1 x -1 Hz, -1 bpp"},
                      LabelCase{{2147483647u, 2147483647u, 2147483647u, 2147483647u},
                                "2147483647 x 2147483647 x 2147483647 Hz,"}));

}  // namespace
