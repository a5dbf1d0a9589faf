// DemoFrame: the music-locked clock with its guard, the end of the show, the
// clear and the scene calls with the raw delta.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/fake/fake_window_system.h"
#include "platform/fake/gl_recorder.h"
#include "tests/demo/fake_audio.h"
#include "tests/demo/scene_log.h"

namespace {

class DemoFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetAudioSystem(&audio);
    Demo.MusicChannel = audio.CreateStream({});
    audio.Play(Demo.MusicChannel, false);
    windows.RegisterWindowClass({"Vostrel",
                                 [](platform::WindowHandle, std::uint32_t, std::uintptr_t,
                                    std::intptr_t) { return std::intptr_t{0}; },
                                 nullptr});
    window.Wnd = windows.CreateWindow("Vostrel", "Brasmo - vostrel", platform::WindowStyle::Normal,
                                      0, 0, 640, 480, &window);
    Demo.DemoClock = 0.0;
    Demo.LastFrameMusicMs = std::nan("");
  }
  void TearDown() override {
    platform::SetAudioSystem(nullptr);
    Demo.MusicChannel = 0;
  }

  // One frame with the music at `musicMs` and LastTime at `lastTime`. Returns
  // the position as the stream reports it (in whole sample frames).
  double FrameAt(double musicMs, double lastTime) {
    double position = 0.0;
    if (Demo.MusicChannel != 0) {
      audio.SetPositionMs(Demo.MusicChannel, musicMs);
      position =
          audio.BytesToSeconds(Demo.MusicChannel, audio.Position(Demo.MusicChannel)) * 1000.0;
    }
    window.LastTime = lastTime;
    SceneLog::Entries().clear();
    DemoFrame(window);
    return position;
  }

  // The show asked to end: its window's loop has a quit waiting.
  bool QuitPosted() {
    const auto& queue = windows.windows.at(window.Wnd).queue;
    return std::any_of(queue.begin(), queue.end(),
                       [](const auto& m) { return m.message == platform::WM_QUIT; });
  }

  platform::FakeWindowSystem windows;
  FakeAudio audio;
  GLWindow window{};
  gl::Recorder gl;
  SceneLog scenes;
};

TEST_F(DemoFrameTest, GuardKeepsJumpsOf30SecondsOrMoreOutOfTheClock) {
  struct Case {
    const char* label;
    double musicMs, lastTime;
    bool taken;
  };
  const Case cases[] = {
      {"+30000 exactly", 40000.0, 10000.0, false},
      {"-30000 exactly", 10000.0, 40000.0, false},
      {"just under +30000", 40000.0, 10000.001, true},
      {"just under -30000", 10000.0, 39999.999, true},
      {"+60000", 70000.0, 10000.0, false},
      {"an ordinary frame", 10016.0, 10000.0, true},
  };
  for (const Case& c : cases) {
    Demo.DemoClock = 5000.0;
    const double position = FrameAt(c.musicMs, c.lastTime);
    const double delta = position - c.lastTime;
    EXPECT_DOUBLE_EQ(Demo.DemoClock, c.taken ? 5000.0 + delta : 5000.0) << c.label;
    // The scenes get the raw delta whether the clock took it or not.
    ASSERT_FALSE(SceneLog::Entries().empty()) << c.label;
    for (const auto& [name, sceneDelta] : SceneLog::Entries()) {
      EXPECT_DOUBLE_EQ(sceneDelta, delta) << c.label << ", " << name;
    }
    EXPECT_EQ(window.LastTime, position) << c.label;
  }
}

TEST_F(DemoFrameTest, FirstFrameAfterCreationComparesWithTheTickCount) {
  // Up for days: the first delta is ignored and the show starts with the music.
  const double first = FrameAt(20.0, 5000000.0);
  EXPECT_EQ(Demo.DemoClock, 0.0);
  EXPECT_EQ(scenes.Names(), std::vector<std::string>{"SceneFarlitet"});
  EXPECT_DOUBLE_EQ(SceneLog::Entries()[0].second, first - 5000000.0);
  const double second = FrameAt(36.0, window.LastTime);
  EXPECT_DOUBLE_EQ(Demo.DemoClock, second - first);
  EXPECT_NEAR(Demo.DemoClock, 16.0, 0.05);
}

TEST_F(DemoFrameTest, UptimeUnder30SecondsStartsTheClockNegative) {
  const double position = FrameAt(20.0, 12000.0);
  EXPECT_DOUBLE_EQ(Demo.DemoClock, position - 12000.0);
  EXPECT_LT(Demo.DemoClock, -11979.0);
  EXPECT_EQ(scenes.Names(), std::vector<std::string>{"SceneFarlitet"});
}

TEST_F(DemoFrameTest, ClearsThenDrawsTheScheduleOfTheUpdatedClock) {
  Demo.DemoClock = PatternMs(12) - 1000.0;
  FrameAt(2000.0, 1000.0);  // brings the clock onto pattern 12
  EXPECT_EQ(scenes.Names(), (std::vector<std::string>{"SceneBlomma", "SceneFarlitet",
                                                      "SceneAdemoby", "SceneVostrel"}));
  ASSERT_FALSE(gl.Calls().empty());
  EXPECT_EQ(gl.Calls()[0].name, "Clear");
  EXPECT_EQ(gl.Calls()[0].args, std::vector<double>{16640});
  EXPECT_EQ(gl.Count("Clear"), 1u);
  EXPECT_FALSE(QuitPosted());
}

TEST_F(DemoFrameTest, FrameInWhichTheMusicEndsIsStillDrawnAndRequestsQuit) {
  Demo.DemoClock = 56000.0;
  audio.At(Demo.MusicChannel).State = platform::kAudioStopped;
  const double position = FrameAt(57016.0, 57000.0);
  const auto& queue = windows.windows.at(window.Wnd).queue;
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.front().message, platform::WM_QUIT);
  EXPECT_DOUBLE_EQ(Demo.DemoClock, 56000.0 + position - 57000.0);
  EXPECT_GT(Demo.DemoClock, 56000.0);
  EXPECT_EQ(gl.Count("Clear"), 1u);
  EXPECT_EQ(scenes.Names(), std::vector<std::string>{"SceneGreets"});
  EXPECT_EQ(window.LastTime, position);
}

// The frame is drawn at the music heard when it will be seen: the audible
// position plus the driver's lead, grown in at the music's start, bounded, and
// never taking the picture back.
TEST_F(DemoFrameTest, TheFrameIsDrawnAtThePositionHeardWhenItIsSeen) {
  struct Case {
    const char* label;
    double previousMs;  // drawn by the frame before (NaN: none)
    double musicMs, leadMs, drawnMs;
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"a frame a refresh from the screen", 1000.0, 1010.0, 16.0, 1026.0},
      {"no estimate yet", none, 1010.0, 0.0, 1010.0},
      {"the music not heard yet", none, 0.0, 16.0, 0.0},
      {"the music just begun: the lead grows in", none, 10.0, 16.0, 20.0},
      {"a lead of seconds is not a presentation time", 1000.0, 1010.0, 2000.0, 1110.0},
      {"a shrinking lead holds the picture", 1030.0, 1020.0, 4.0, 1030.0},
      {"a negative lead counts as none", 1000.0, 1010.0, -5.0, 1010.0},
      {"the music itself stepping back passes", 5000.0, 1000.0, 16.0, 1016.0},
  };
  for (const Case& c : cases) {
    Demo.LastFrameMusicMs = c.previousMs;
    window.PresentLeadMs = c.leadMs;
    Demo.DemoClock = 0.0;
    const double heard = FrameAt(c.musicMs, std::isnan(c.previousMs) ? c.musicMs : c.previousMs);
    const double drawn = c.drawnMs + (heard - c.musicMs);  // the stream counts whole frames
    EXPECT_NEAR(window.LastTime, drawn, 1e-9) << c.label;
    EXPECT_NEAR(Demo.LastFrameMusicMs, drawn, 1e-9) << c.label;
    // The clock and the scenes' delta take the drawn position's progress.
    const double previous = std::isnan(c.previousMs) ? c.musicMs : c.previousMs;
    EXPECT_NEAR(Demo.DemoClock, drawn - previous, 1e-9) << c.label;
    ASSERT_FALSE(SceneLog::Entries().empty()) << c.label;
    EXPECT_NEAR(SceneLog::Entries()[0].second, drawn - previous, 1e-9) << c.label;
  }
}

TEST_F(DemoFrameTest, AMusicStreamThatNeverExistedEndsTheShowAfterOneFrame) {
  Demo.MusicChannel = 0;
  FrameAt(0.0, 0.0);
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(scenes.Names(), std::vector<std::string>{"SceneFarlitet"});
}

}  // namespace
