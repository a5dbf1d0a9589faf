// The show drawn at the music heard when its frame is on screen: the real show
// hooks under the driver, over the fake window system with a scripted clock
// (each swap returns when the script says the frame is shown) and a virtual
// output that plays by that clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "glwindow/gl_window.h"
#include "platform/fake/fake_window_system.h"
#include "platform/fake/gl_recorder.h"
#include "platform/portable/virtual_audio.h"

namespace {

constexpr std::uint64_t kMs = 1'000'000;

struct Script {
  const char* label;
  int refresh;    // Hz the display reports; swaps wait for it when vsync
  bool vsync;     // swaps return at the next refresh after they are called
  int dropEvery;  // every so many frames one renders for 40 ms (0: never)
  bool toggle;    // F1 half way: the window is built again in the other mode
  int reported;   // Hz the display says it runs at (0: as refresh)
  bool fast;      // frames of well under a millisecond (no vsync: hundreds a refresh)
};

// Test names and failure messages show the script by its label.
void PrintTo(const Script& script, std::ostream* out) { *out << script.label; }

std::string Slug(const char* label) {
  std::string slug;
  for (const char* c = label; *c != 0; ++c)
    slug += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return slug;
}

// A frame as the audience sees it: the music the picture shows against the
// music heard when the frame reached the screen.
struct Seen {
  double drawnMs, heardMs;
  bool dropped, afterToggle;
};

class PresentationTest : public testing::TestWithParam<Script> {
 protected:
  PresentationTest() {
    active_ = this;
    platform::SetAudioSystem(&audio_);
    Demo.MusicChannel = 0;
    Demo.BaaChannel = 0;
    Demo.DemoClock = 0.0;
    Demo.LastFrameMusicMs = std::nan("");
    windows_.nowNs = 1000 * kMs;
    audio_.SetTime(1000.0);
  }
  ~PresentationTest() override {
    platform::SetAudioSystem(nullptr);
    Demo.MusicChannel = 0;
    Demo.BaaChannel = 0;
    active_ = nullptr;
  }

  double HeardMs() {
    audio_.SetTime(static_cast<double>(windows_.nowNs) / 1e6);
    return audio_.BytesToSeconds(Demo.MusicChannel, audio_.Position(Demo.MusicChannel)) * 1000.0;
  }

  // The show's own frame, then the frame's render time on the scripted clock.
  static void Frame(GLWindow& window) {
    PresentationTest& t = *active_;
    const Script& script = t.GetParam();
    t.HeardMs();  // the output heard up to now
    DemoFrame(window);
    const int n = static_cast<int>(t.seen_.size());
    t.dropping_ = script.dropEvery > 0 && n > 0 && n % script.dropEvery == 0;
    // Render times of 3, 4 and 5 ms in turn (a tenth of that when fast); a
    // dropped frame takes 40.
    const std::uint64_t render = static_cast<std::uint64_t>(3 + n % 3) * kMs;
    t.windows_.nowNs += t.dropping_ ? 40 * kMs : script.fast ? render / 10 : render;
    if (script.toggle && n == kFrames / 2) {
      t.windows_.PostMessage(window.Wnd, platform::WM_KEYDOWN, platform::VK_F1, 0);
    }
    if (n + 1 >= kFrames) RequestQuit(window);
  }

  // The swap returns when the frame is shown: at the next refresh with vsync,
  // after the swap's own millisecond (a tenth when fast) without.
  void Swapped() {
    const Script& script = GetParam();
    std::uint64_t shown = windows_.nowNs + (script.fast ? kMs / 10 : kMs);
    if (script.vsync) {
      const std::uint64_t period = 1'000'000'000ull / static_cast<std::uint64_t>(script.refresh);
      shown = (shown + period - 1) / period * period;
    }
    windows_.nowNs = shown;
    if (window_ == nullptr) return;
    const bool afterToggle = toggled_;
    seen_.push_back({window_->LastTime, HeardMs(), dropping_, afterToggle});
  }

  std::vector<Seen> Run() {
    const Script& script = GetParam();
    const int reported = script.reported != 0 ? script.reported : script.refresh;
    windows_.current.refresh = reported;
    windows_.modes = {{640, 480, 32, reported}};
    windows_.onSwap = [this] { Swapped(); };
    DemoHooks hooks = ShowHooks();
    hooks.Frame = &PresentationTest::Frame;
    hooks.Init = [](GLWindow& window, KeyStates& keys) {
      if (active_->window_ != nullptr) active_->toggled_ = true;
      active_->window_ = &window;
      return DemoInit(window, keys);
    };
    const DemoSettings settings{640, 480, reported, 32, script.vsync, true, false};
    RunGLWindow(&settings, hooks);
    return seen_;
  }

  static constexpr int kFrames = 300;
  // Frames until the estimate has settled (it takes a change of estimate in
  // slowly, and the music's start grows the lead in).
  static constexpr int kSettle = 90;

 private:
  static PresentationTest* active_;
  platform::FakeWindowSystem windows_;
  gl::Recorder gl_;
  platform::VirtualAudio audio_;
  std::vector<Seen> seen_;
  bool dropping_ = false;
  bool toggled_ = false;
  GLWindow* window_ = nullptr;  // the driver's window, once Init has had it
};

PresentationTest* PresentationTest::active_ = nullptr;

TEST_P(PresentationTest, ThePictureShowsTheMusicHeardWhenItIsSeen) {
  const std::vector<Seen> seen = Run();
  ASSERT_GE(seen.size(), static_cast<std::size_t>(kFrames - 1));
  const Script& script = GetParam();
  // A dropped frame is seen late by no more than its render overran.
  const double droppedLateMs = 40.0;
  if (script.toggle) {
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.afterToggle; }))
        << "the toggle did not happen";
  }
  double previous = -1e9;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const Seen& s = seen[i];
    // Never backwards, from the first frame on, across the toggle too.
    EXPECT_GE(s.drawnMs, previous) << script.label << ", frame " << i;
    previous = s.drawnMs;
    if (i < kSettle || s.drawnMs <= 0) continue;
    const double lag = s.heardMs - s.drawnMs;
    if (s.dropped) {
      // Late by what its render overran, no more.
      EXPECT_LE(lag, droppedLateMs + 1.0) << script.label << ", dropped frame " << i;
      EXPECT_GE(lag, -1.0) << script.label << ", dropped frame " << i;
      continue;
    }
    // Within a millisecond and a half of the music heard when it is seen,
    // also right after a dropped frame and after the toggle.
    EXPECT_NEAR(lag, 0.0, 1.5) << script.label << ", frame " << i << " drawn at " << s.drawnMs
                               << " ms, seen while " << s.heardMs << " ms is heard";
  }
}

const Script kScripts[] = {
    {"vsync at 60 Hz", 60, true, 0, false, 0, false},
    {"vsync at 75 Hz with a dropped frame now and then", 75, true, 37, false, 0, false},
    {"vsync at 60 Hz through a fullscreen toggle", 60, true, 0, true, 0, false},
    {"vsync at 60 Hz on a display that reports 1 Hz (its default)", 60, true, 0, false, 1, false},
    {"vsync at 75 Hz on a display that reports no refresh", 75, true, 37, false, -1, false},
    {"no vsync", 60, false, 0, false, 0, false},
    {"no vsync with a slow frame now and then", 60, false, 37, false, 0, false},
    // Swaps far quicker than the refresh the display reports must not be
    // taken for swaps on its grid.
    {"no vsync, frames of half a millisecond on a 60 Hz display", 60, false, 0, false, 0, true},
    {"no vsync, fast frames through a fullscreen toggle", 60, false, 0, true, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Scripts, PresentationTest, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script>& info) {
                           return Slug(info.param.label);
                         });

}  // namespace
