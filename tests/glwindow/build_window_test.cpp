// Creating and releasing the GL window, and the projection.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "glwindow/gl_window.h"
#include "platform/fake/fake_window_system.h"
#include "platform/fake/gl_recorder.h"

namespace {

using Journal = std::vector<std::string>;

// Each test starts from a request for a 1024 x 768, 32-bit, 60 Hz window whose Keys and App point
// at the fixture's own members, with the class already registered; the tests expect the fake's
// desktop to start 1280 wide.
class BuildWindowTest : public ::testing::Test {
 protected:
  BuildWindowTest() {
    window.Keys = &keys;
    window.App = &app;
    window.Title = "Brasmo - vostrel";
    window.Width = 1024;
    window.Height = 768;
    window.BitsPerPixel = 32;
    window.Refresh = 60;
    // The journal is cleared after registration, so the journals that the tests compare begin with
    // the display switch or the window creation.
    EXPECT_TRUE(RegisterGLClass(app));
    windows.journal.clear();
  }

  // A leak shows on either side: as a handle left nonzero in the record, or as a window, device
  // context or GL context still held by the fake.
  void ExpectEmpty() {
    EXPECT_EQ(window.Wnd, 0u);
    EXPECT_EQ(window.DC, 0u);
    EXPECT_EQ(window.GLContext, 0u);
    EXPECT_TRUE(windows.windows.empty());
    EXPECT_TRUE(windows.heldDCs.empty());
    EXPECT_TRUE(windows.contexts.empty());
  }

  platform::FakeWindowSystem windows;
  gl::Recorder gl;
  KeyStates keys{};
  GLApplication app{"Vostrel"};
  // Value-initialised, so every handle starts at 0; ReleasingAnEmptyWindowDoesNothing relies on
  // that.
  GLWindow window{};
};

// What a fullscreen build does before any window exists: it reads the 1280x1024 desktop mode,
// switches to the requested mode and hides the cursor; kRestore undoes both, in reverse.
const Journal kSwitch{"CurrentDisplayMode 1280x1024x32@60", "SwitchDisplayMode 1024x768x32@60",
                      "HideCursor"};
const Journal kRestore{"RestoreDisplayMode 1280x1024x32@60", "ShowCursor"};
// Window 1 and device context 101 are the handles that the fake hands out first.
const Journal kWindowAndDC{"CreateWindow 1", "GetDC 101"};
// The build asks for 32 bits, a 16-bit depth buffer and double buffering, and the fake answers
// with format 7.
const Journal kPixelFormat{"ChoosePixelFormat 32 bits, depth 16, double-buffered",
                           "SetPixelFormat 7"};

// Concatenates the parts in order, e.g. Join({{"a"}, {"b", "c"}}) gives {"a", "b", "c"}.
Journal Join(std::initializer_list<Journal> parts) {
  Journal all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// step points at the Refusals flag that makes one step fail; acquiredThenRefused is the journal up
// to and including the refused call, and givenBack lists the releases that must follow, last
// acquired first.
struct FailureCase {
  std::string name;
  bool platform::FakeWindowSystem::Refusals::*step;
  Journal acquiredThenRefused;
  Journal givenBack;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CreationFailureTest : public BuildWindowTest,
                            public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {};

// Whatever step fails, everything acquired before it is given back in reverse
// order, the handles end at 0, and a switched display is put back.
TEST_P(CreationFailureTest, GivesBackWhatItAcquired) {
  const auto& [c, fullScreen] = GetParam();
  // Sets the chosen flag through the member pointer, e.g. &R::getDC sets windows.refuse.getDC.
  windows.refuse.*c.step = true;
  window.FullScreen = fullScreen;

  EXPECT_FALSE(BuildGLWindow(window));

  // In fullscreen the window steps sit between the switch and the restore; for DeviceContext that
  // gives kSwitch, "CreateWindow 1", "GetDC refused", "DestroyWindow 1", then kRestore.
  const Journal expected = fullScreen
                               ? Join({kSwitch, c.acquiredThenRefused, c.givenBack, kRestore})
                               : Join({c.acquiredThenRefused, c.givenBack});
  EXPECT_EQ(windows.journal, expected);
  ExpectEmpty();
  EXPECT_EQ(windows.current.width, 1280);
  EXPECT_TRUE(windows.cursorVisible);
  // BuildGLWindow reports a refused step only through its false result and shows no message
  // itself.
  EXPECT_TRUE(windows.messageBoxes.empty());
}

using R = platform::FakeWindowSystem::Refusals;
INSTANTIATE_TEST_SUITE_P(
    Steps, CreationFailureTest,
    ::testing::Combine(
        ::testing::Values(FailureCase{"Window", &R::createWindow, {"CreateWindow refused"}, {}},
                          FailureCase{"DeviceContext",
                                      &R::getDC,
                                      {"CreateWindow 1", "GetDC refused"},
                                      {"DestroyWindow 1"}},
                          FailureCase{"ChoosePixelFormat",
                                      &R::choosePixelFormat,
                                      Join({kWindowAndDC, {"ChoosePixelFormat refused"}}),
                                      {"ReleaseDC 101", "DestroyWindow 1"}},
                          FailureCase{"SetPixelFormat",
                                      &R::setPixelFormat,
                                      Join({kWindowAndDC,
                                            {"ChoosePixelFormat 32 bits, depth 16, double-buffered",
                                             "SetPixelFormat refused"}}),
                                      {"ReleaseDC 101", "DestroyWindow 1"}},
                          FailureCase{"CreateContext",
                                      &R::createContext,
                                      Join({kWindowAndDC, kPixelFormat, {"CreateContext refused"}}),
                                      {"ReleaseDC 101", "DestroyWindow 1"}},
                          FailureCase{"MakeCurrent",
                                      &R::makeCurrent,
                                      Join({kWindowAndDC,
                                            kPixelFormat,
                                            {"CreateContext 1", "MakeCurrent refused"}}),
                                      {"DeleteContext 1", "ReleaseDC 101", "DestroyWindow 1"}}),
        ::testing::Bool()),
    [](const auto& info) {
      // Names such as MakeCurrentFullScreen, six steps by two modes.
      return std::get<0>(info.param).name + (std::get<1>(info.param) ? "FullScreen" : "Windowed");
    });

TEST_F(BuildWindowTest, WindowedClientAreaIsTheRequestedSize) {
  // Keys still held from before must read as released once the build is done, which is checked
  // against an all-up KeyStates below.
  keys.fill(true);  // keys held during the creation
  ASSERT_TRUE(BuildGLWindow(window));

  const auto& created = windows.windows.at(window.Wnd);
  EXPECT_EQ(created.style, platform::WindowStyle::Normal);
  EXPECT_EQ(created.x, 0);
  EXPECT_EQ(created.y, 0);
  // The fake's frame adds 8 to the width and 28 to the height.
  EXPECT_EQ(created.width, 1024 + 8);
  EXPECT_EQ(created.height, 768 + 28);
  EXPECT_EQ(created.title, "Brasmo - vostrel");
  EXPECT_TRUE(created.shown);
  // The window carries a pointer back to its record, and the new context is current.
  EXPECT_EQ(windows.GetWindowUserData(window.Wnd), &window);
  EXPECT_EQ(windows.currentContext, window.GLContext);
  EXPECT_EQ(keys, KeyStates{});
  // A windowed build never touches the display mode, and its release restores none.
  EXPECT_TRUE(windows.JournalOf("SwitchDisplayMode").empty());

  EXPECT_TRUE(ReleaseGLWindow(window));
  ExpectEmpty();
  EXPECT_EQ(windows.JournalOf("RestoreDisplayMode"), Journal{});
  EXPECT_EQ(windows.currentContext, 0u);
}

// A fullscreen window is a popup of exactly the requested size, with no frame added; the display
// and the cursor stay changed until release.
TEST_F(BuildWindowTest, FullScreenSwitchesTheDisplayUntilReleased) {
  window.FullScreen = true;
  ASSERT_TRUE(BuildGLWindow(window));
  const auto& created = windows.windows.at(window.Wnd);
  EXPECT_EQ(created.style, platform::WindowStyle::FullScreenPopup);
  EXPECT_EQ(created.width, 1024);
  EXPECT_EQ(created.height, 768);
  EXPECT_EQ(windows.current.width, 1024);
  EXPECT_FALSE(windows.cursorVisible);

  // With the journal cleared, only the release is compared: the context is dropped and deleted,
  // the DC released, the window destroyed, then the desktop and the cursor come back.
  windows.journal.clear();
  ReleaseGLWindow(window);
  EXPECT_EQ(windows.journal,
            Join({{"MakeCurrent none", "DeleteContext 1", "ReleaseDC 101", "DestroyWindow 1"},
                  kRestore}));
  EXPECT_EQ(windows.current.width, 1280);
  EXPECT_TRUE(windows.cursorVisible);
}

TEST_F(BuildWindowTest, RefusedFullScreenGivesANormalWindowOfTheRequestedOuterSize) {
  window.FullScreen = true;
  window.Refresh = 59;  // the display lists 1024 x 768 at 60 Hz only
  // A refused switch shows one message, clears FullScreen and falls back to a normal window whose
  // outer size is 1024 x 768, the 8 x 28 frame not added.
  ASSERT_TRUE(BuildGLWindow(window));

  EXPECT_EQ(windows.messageBoxes,
            std::vector<std::string>{"Error: Mode Switch Failed.\\nRunning In Windowed Mode."});
  EXPECT_FALSE(window.FullScreen);
  const auto& created = windows.windows.at(window.Wnd);
  EXPECT_EQ(created.style, platform::WindowStyle::Normal);
  EXPECT_EQ(created.width, 1024);
  EXPECT_EQ(created.height, 768);
  EXPECT_TRUE(windows.cursorVisible);

  windows.journal.clear();
  ReleaseGLWindow(window);
  // No switch took place, so releasing restores nothing, shows no cursor and adds no second
  // message.
  EXPECT_TRUE(windows.JournalOf("RestoreDisplayMode").empty());
  EXPECT_TRUE(windows.JournalOf("ShowCursor").empty());
  EXPECT_EQ(windows.messageBoxes.size(), 1u);
}

// A record with every handle at 0 has nothing to give back: the release succeeds without a single
// call to the fake.
TEST_F(BuildWindowTest, ReleasingAnEmptyWindowDoesNothing) {
  EXPECT_TRUE(ReleaseGLWindow(window));
  EXPECT_TRUE(windows.journal.empty());
}

TEST_F(BuildWindowTest, RefusedClassShowsItsMessage) {
  GLApplication again{"Vostrel"};  // already registered by the fixture
  // A class name the fake already holds is refused, and the refusal shows its message.
  EXPECT_FALSE(RegisterGLClass(again));
  EXPECT_EQ(windows.messageBoxes, std::vector<std::string>{"Error: RegisterClassEx Failed!"});
}

// The projection: 45 degrees vertically, near 1, far 100, aspect width / height.
struct ViewportCase {
  std::int32_t width, height;
  double aspect;
};

class ApplyViewportTest : public ::testing::TestWithParam<ViewportCase> {};

// Six calls in a fixed order: the viewport over the whole size, the projection reset and given a
// frustum, then back to an identity modelview.
TEST_P(ApplyViewportTest, SetsViewportAndPerspective) {
  const ViewportCase c = GetParam();
  gl::Recorder gl;
  ApplyViewport(c.width, c.height);

  std::vector<std::string> names;
  for (const auto& call : gl.Calls()) names.push_back(call.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Viewport", "MatrixMode", "LoadIdentity", "Frustum",
                                             "MatrixMode", "LoadIdentity"}));
  EXPECT_EQ(gl.Calls()[0].args, (std::vector<double>{0, 0, double(c.width), double(c.height)}));
  EXPECT_EQ(gl.Calls()[1].args[0], GL_PROJECTION);
  EXPECT_EQ(gl.Calls()[4].args[0], GL_MODELVIEW);
  const auto& f = gl.Calls()[3].args;  // left, right, bottom, top, near, far
  // For a 45-degree vertical view at near 1, top = tan(22.5°) ≈ 0.41421; at 800 x 600 the right
  // edge is 0.41421 × 4/3 ≈ 0.55228.
  const double top = std::tan(22.5 * M_PI / 180.0);
  EXPECT_NEAR(f[3], top, 1e-12);
  EXPECT_NEAR(f[2], -top, 1e-12);
  EXPECT_NEAR(f[1], top * c.aspect, 1e-12);
  EXPECT_NEAR(f[0], -top * c.aspect, 1e-12);
  // Near and far are passed exactly, so these compare without tolerance.
  EXPECT_EQ(f[4], 1.0);
  EXPECT_EQ(f[5], 100.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ApplyViewportTest,
                         ::testing::Values(ViewportCase{800, 600, 4.0 / 3.0},
                                           ViewportCase{320, 240, 4.0 / 3.0},
                                           ViewportCase{1280, 720, 16.0 / 9.0},
                                           // zero height: as if one pixel high, still finite
                                           ViewportCase{640, 0, 640.0}));

}  // namespace
