// The settings hand-over: what the first window is asked to be.

#include <optional>
#include <string>

#include "driver_fixture.h"

namespace {

// settings is what the driver is handed, with nullopt meaning no dialog ran; the other fields are
// what the first window must be asked for.
struct HandOverCase {
  std::string name;
  std::optional<DemoSettings> settings;  // nothing: no setup dialog
  std::int32_t width, height, bitsPerPixel, refresh;
  bool fullScreen, vsync;
};

class HandOverTest : public DriverTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, FirstWindowTakesTheSettings) {
  const HandOverCase& c = GetParam();
  initResult = false;  // look at the window Init receives, then end the show
  // A case with settings passes their address; nullopt passes null, as a run without the dialog
  // does.
  ASSERT_EQ(Run(c.settings ? &*c.settings : nullptr), 0);

  ASSERT_EQ(runs.size(), 1u);
  const GLWindow& window = runs[0].atInit;
  EXPECT_EQ(window.Width, c.width);
  EXPECT_EQ(window.Height, c.height);
  EXPECT_EQ(window.BitsPerPixel, c.bitsPerPixel);
  EXPECT_EQ(window.Refresh, c.refresh);
  EXPECT_EQ(window.FullScreen, c.fullScreen);
  EXPECT_EQ(window.VSync, c.vsync);
  EXPECT_STREQ(window.Title, "Brasmo - vostrel");
  EXPECT_STREQ(window.App->ClassName, "Vostrel");
  EXPECT_TRUE(window.Visible);
  // LastTime is seeded from the fake's clock as the window is built.
  EXPECT_EQ(window.LastTime, static_cast<double>(windows.tick));
  EXPECT_TRUE(windows.messageBoxes.empty());
  // A failed Init still shuts the demo down and releases the window.
  EXPECT_EQ(shutdowns, 1);
  EXPECT_TRUE(windows.windows.empty());
  EXPECT_TRUE(windows.classes.empty());
}

// DemoSettings gives width, height, refresh, then bits per pixel, so {800, 600, 75, 16, true, ...}
// asks for 16 bits at 75 Hz; Windowed true gives fullScreen false.
INSTANTIATE_TEST_SUITE_P(
    Settings, HandOverTest,
    ::testing::Values(HandOverCase{"NoDialog", std::nullopt, 320, 240, 32, 0, false, false},
                      HandOverCase{"Windowed", DemoSettings{800, 600, 75, 16, true, true, false},
                                   800, 600, 16, 75, false, true},
                      HandOverCase{"FullScreen",
                                   DemoSettings{1024, 768, 60, 32, false, false, false}, 1024, 768,
                                   32, 60, true, false}),
    [](const auto& info) { return info.param.name; });

// A cancelled dialog ends the run with 0 before anything is registered: the journal stays empty
// and Init never runs.
TEST_F(DriverTest, CancelledDialogRegistersNothing) {
  const DemoSettings cancelled{1024, 768, 60, 32, true, false, true};
  EXPECT_EQ(Run(&cancelled), 0);
  EXPECT_TRUE(windows.journal.empty());
  EXPECT_TRUE(windows.messageBoxes.empty());
  EXPECT_TRUE(runs.empty());
}

}  // namespace
