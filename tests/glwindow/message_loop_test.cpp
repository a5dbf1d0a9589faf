// The driver's loops, the window procedure and the key requests.

#include <stdexcept>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "glwindow/show_driver.h"

namespace {

using platform::VK_ESCAPE;
using platform::VK_F1;
using platform::WM_SIZE;

TEST_F(DriverTest, EscapeEndsTheShowAfterTheFrameThatSawIt) {
  onFrame = [this](int, int frame) {
    if (frame == 3) PressKey(VK_ESCAPE);
  };
  EXPECT_EQ(Run(nullptr), 0);
  ASSERT_EQ(runs.size(), 1u);
  // Frame 4 sees Escape and is still drawn and swapped; no frame follows.
  EXPECT_EQ(runs[0].frames, 4);
  EXPECT_EQ(windows.swaps, 4);
  EXPECT_EQ(shutdowns, 1);
  EXPECT_TRUE(windows.windows.empty());
  EXPECT_EQ(windows.journal.back(), "UnregisterWindowClass Vostrel");
  EXPECT_FALSE(programRunning);
}

TEST_F(DriverTest, CloseCommandEndsTheShow) {
  onFrame = [this](int, int frame) {
    if (frame == 2) Post(platform::WM_CLOSE);
  };
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].frames, 2);
  EXPECT_TRUE(windows.windows.empty());
}

TEST_F(DriverTest, EscapeAndF1InTheSameFrameQuitWithoutAToggle) {
  onFrame = [this](int, int frame) {
    if (frame == 1) {
      PressKey(VK_ESCAPE);
      PressKey(VK_F1);
    }
  };
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_FALSE(startFullScreen);
  EXPECT_EQ(windows.JournalOf("CreateWindow").size(), 1u);
}

// F1 seen at a frame: the toggle and the quit it posts are taken before any
// further frame, and the next window, in the other mode, starts with all keys up.
TEST_F(DriverTest, F1TogglesOncePerWindow) {
  const DemoSettings windowed{1024, 768, 60, 32, false, true, false};
  onFrame = [this](int window, int frame) {
    if (window == 0 && frame == 1) PressKey(VK_F1);
    if (window == 1 && frame == 3) PressKey(VK_ESCAPE);
  };
  EXPECT_EQ(Run(&windowed), 0);

  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].frames, 2);
  EXPECT_FALSE(runs[0].atInit.FullScreen);
  EXPECT_TRUE(runs[1].atInit.FullScreen);
  EXPECT_EQ(runs[1].keysAtInit, KeyStates{});
  EXPECT_EQ(runs[1].frames, 4);
  EXPECT_TRUE(startFullScreen);
  EXPECT_EQ(shutdowns, 2);
  EXPECT_EQ(windows.JournalOf("SwitchDisplayMode"),
            std::vector<std::string>{"SwitchDisplayMode 1024x768x32@60"});
  EXPECT_EQ(windows.current.width, 1280);  // the desktop is back
  EXPECT_TRUE(windows.cursorVisible);
}

// The toggle takes the messages that came while its frame was drawn first: a
// close among them still ends the show instead of being lost with the window.
TEST_F(DriverTest, ACloseWhileTheToggleFrameIsDrawnEndsTheShow) {
  onFrame = [this](int window, int frame) {
    if (window == 0 && frame == 1) PressKey(VK_F1);
    if (window == 0 && frame == 2) Post(platform::WM_CLOSE);
  };
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].frames, 2);
  EXPECT_FALSE(programRunning);
  EXPECT_EQ(windows.JournalOf("CreateWindow").size(), 1u);
}

// A refused fullscreen still counts as fullscreen for the toggle: the next F1
// asks for a window, the one after that tries fullscreen again.
TEST_F(DriverTest, RefusedFullScreenKeepsTheToggleState) {
  const DemoSettings unlisted{1000, 700, 60, 32, false, false, false};
  onFrame = [this](int window, int frame) {
    if (frame == 1) PressKey(window < 2 ? VK_F1 : VK_ESCAPE);
  };
  EXPECT_EQ(Run(&unlisted), 0);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_FALSE(runs[0].atInit.FullScreen);
  EXPECT_FALSE(runs[1].atInit.FullScreen);
  EXPECT_EQ(windows.messageBoxes.size(), 2u);  // the first and the third window
  EXPECT_EQ(windows.JournalOf("SwitchDisplayMode").size(), 2u);
}

TEST_F(DriverTest, KeyCodesOutsideTheTableChangeNothing) {
  onFrame = [this](int, int frame) {
    if (frame == 1) {
      PressKey(256 + VK_ESCAPE);  // same low byte as Escape
      PressKey(256 + VK_F1);
      PressKey(static_cast<std::uintptr_t>(-1));
      Post(platform::WM_KEYUP, 0x1FF);
    }
    if (frame == 3) {
      EXPECT_EQ(Keys(), KeyStates{});
      PressKey('Q');
    }
    if (frame == 4) {
      EXPECT_TRUE(Keys()['Q']);
      Post(platform::WM_KEYUP, 'Q');
      PressKey(VK_ESCAPE);
    }
  };
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(runs[0].frames, 5);
}

TEST_F(DriverTest, MinimisedWindowWaitsWithoutFrames) {
  int framesAtWait = -1;
  onFrame = [this](int, int frame) {
    if (frame == 2) Post(WM_SIZE, platform::SIZE_MINIMIZED);
    if (frame == 4) PressKey(VK_ESCAPE);
  };
  windows.onWait = [&] {
    framesAtWait = runs[0].frames;
    EXPECT_FALSE(Window().Visible);
    gl.Clear();
    Post(WM_SIZE, platform::SIZE_RESTORED, ClientSize(640, 480));
  };
  EXPECT_EQ(Run(nullptr), 0);

  EXPECT_EQ(windows.waits, 1);  // one blocking wait, no polling
  EXPECT_EQ(framesAtWait, 2);
  EXPECT_EQ(runs[0].updates, runs[0].frames);
  EXPECT_EQ(runs[0].frames, 5);
  // Restoring sets the viewport to the restored client size.
  const auto viewports = gl.Named("Viewport");
  ASSERT_FALSE(viewports.empty());
  EXPECT_EQ(viewports[0].args, (std::vector<double>{0, 0, 640, 480}));
}

TEST_F(DriverTest, MaximiseSetsTheViewportButNotTheRequestedSize) {
  onFrame = [this](int, int frame) {
    if (frame == 1) {
      gl.Clear();
      Post(WM_SIZE, platform::SIZE_MAXIMIZED, ClientSize(1280, 1000));
    }
    if (frame == 2) {
      EXPECT_EQ(gl.Named("Viewport").back().args, (std::vector<double>{0, 0, 1280, 1000}));
      Post(WM_SIZE, platform::SIZE_RESTORED, ClientSize(320, 240));
    }
    if (frame == 3) {
      EXPECT_EQ(gl.Named("Viewport").back().args, (std::vector<double>{0, 0, 320, 240}));
      EXPECT_EQ(Window().Width, 320);
      EXPECT_EQ(Window().Height, 240);
      // Some other kind of size message is left to the default handling.
      Post(WM_SIZE, 3, ClientSize(1, 1));
    }
    if (frame == 4) {
      EXPECT_EQ(gl.Named("Viewport").size(), 2u);
      PressKey(VK_ESCAPE);
    }
  };
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(runs[0].frames, 5);
  EXPECT_EQ(windows.defaulted, std::vector<std::uint32_t>{WM_SIZE});
}

TEST_F(DriverTest, ScreenSaverRequestsAreRefused) {
  onFrame = [this](int, int frame) {
    if (frame == 1) {
      Post(platform::WM_SYSCOMMAND, platform::SC_SCREENSAVE);
      Post(platform::WM_SYSCOMMAND, platform::SC_MONITORPOWER);
      Post(platform::WM_SYSCOMMAND, 0xF020);  // minimise from the window menu
    }
    if (frame == 2) PressKey(VK_ESCAPE);
  };
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(windows.defaulted, std::vector<std::uint32_t>{platform::WM_SYSCOMMAND});
}

TEST_F(DriverTest, RefusedClassRegistrationEndsWithTwoMessages) {
  windows.refuse.registerClass = true;
  EXPECT_EQ(Run(nullptr), -1);
  EXPECT_EQ(windows.messageBoxes,
            (std::vector<std::string>{"Error: RegisterClassEx Failed!",
                                      "Error: Error Registering Window Class!"}));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(windows.JournalOf("CreateWindow").empty());
}

TEST_F(DriverTest, WindowThatCannotBeCreatedEndsTheShow) {
  const DemoSettings fullScreen{1024, 768, 60, 32, false, false, false};
  windows.refuse.createContext = true;
  EXPECT_EQ(Run(&fullScreen), 0);
  EXPECT_EQ(windows.messageBoxes, std::vector<std::string>{"Error: Error Creating OpenGL Window"});
  EXPECT_TRUE(runs.empty());
  EXPECT_EQ(shutdowns, 0);
  EXPECT_EQ(windows.journal.back(), "UnregisterWindowClass Vostrel");
  // The display switched for the window is put back and the cursor shown.
  EXPECT_EQ(windows.current.width, 1280);
  EXPECT_TRUE(windows.cursorVisible);
}

TEST_F(DriverTest, ErrorEscapingTheShowGivesTheDesktopBackAndPropagates) {
  const DemoSettings fullScreen{1024, 768, 60, 32, false, false, false};
  onFrame = [](int, int frame) {
    if (frame == 2) throw std::runtime_error("Resource ANIMS_X not found");
  };
  EXPECT_THROW(Run(&fullScreen), std::runtime_error);
  EXPECT_TRUE(windows.windows.empty());
  EXPECT_EQ(windows.current.width, 1280);
  EXPECT_TRUE(windows.cursorVisible);
  EXPECT_EQ(windows.journal.back(), "UnregisterWindowClass Vostrel");
}

// A tap whose key-down and key-up both arrive between two frames (a slow
// frame, a quick finger) still acts, once; a held key acts as before.
TEST_F(DriverTest, AKeyPressedAndReleasedBetweenFramesActsOnce) {
  struct Case {
    const char* name;
    std::uintptr_t key;
    int windows;  // windows built: a toggle builds a second one
  };
  for (const Case& c : {Case{"F1 tap", VK_F1, 2}, Case{"Escape tap", VK_ESCAPE, 1}}) {
    SCOPED_TRACE(c.name);
    runs.clear();
    onFrame = [&](int window, int frame) {
      if (window == 0 && frame == 2) {
        PressKey(c.key);
        Post(platform::WM_KEYUP, c.key);
      }
      // The tap was taken: the keys are up again, and nothing repeats it.
      if (window == 0 && frame == 3) {
        EXPECT_FALSE(Keys()[c.key]);
        EXPECT_FALSE(Window().KeysPressed[c.key]);
      }
      if (window == 1 && frame == 3) PressKey(VK_ESCAPE);
    };
    EXPECT_EQ(Run(nullptr), 0);
    ASSERT_EQ(static_cast<int>(runs.size()), c.windows);
    EXPECT_EQ(runs[0].frames, 3);
  }
}

// Minimised, the show draws nothing but still ends with its music instead of
// sleeping until the user brings it back.
TEST_F(DriverTest, AHiddenShowEndsWhenItsIdleHookAsks) {
  onFrame = [this](int, int frame) {
    if (frame == 2) Post(WM_SIZE, platform::SIZE_MINIMIZED);
  };
  onIdle = [this] {
    if (idles == 3) RequestQuit(Window());
  };
  EXPECT_EQ(Run(nullptr), 0);
  EXPECT_EQ(runs[0].frames, 2);
  EXPECT_EQ(idles, 3);
  // Between idle looks the driver slept, with a timeout, rather than spinning.
  EXPECT_EQ(windows.timeouts, 2);
  EXPECT_TRUE(windows.windows.empty());
}

// The browser's way: passes from an animation-frame callback until one draws,
// never a blocking wait; the same show as the loop gives.
TEST_F(DriverTest, TheDriverRunsPassByPassWithoutBlocking) {
  onFrame = [this](int window, int frame) {
    if (window == 0 && frame == 2) PressKey(VK_F1);
    if (window == 1 && frame == 1) Post(WM_SIZE, platform::SIZE_MINIMIZED);
  };
  int idlePasses = 0;
  onIdle = [&] {
    if (++idlePasses == 2) Post(WM_SIZE, platform::SIZE_RESTORED, ClientSize(320, 240));
  };
  ShowDriver driver(nullptr, Hooks());
  int animationFrames = 0;
  bool ended = false;
  while (!ended && animationFrames < 100) {
    ++animationFrames;
    for (;;) {
      const ShowDriver::Pass pass = driver.Step();
      if (pass == ShowDriver::Pass::Ended) ended = true;
      if (pass != ShowDriver::Pass::Handled) break;
    }
    if (runs.size() == 2 && runs[1].frames == 3) PressKey(VK_ESCAPE);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(driver.Result(), 0);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].frames, 4);
  EXPECT_EQ(windows.waits, 0);
  EXPECT_EQ(idlePasses, 2);
  EXPECT_EQ(windows.journal.back(), "UnregisterWindowClass Vostrel");
  EXPECT_EQ(driver.Step(), ShowDriver::Pass::Ended);
}

}  // namespace
