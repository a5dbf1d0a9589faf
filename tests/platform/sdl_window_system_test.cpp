// The real window system on SDL's offscreen video driver (no X server needed):
// classes, queues, display-mode refusal and the GL surface.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/clock.h"
#include "platform/sdl/sdl_window_system.h"

namespace {

using namespace platform;

// The window procedure is a plain function, so what it receives goes into this global, and SetUp
// clears it before each test.
std::vector<Message> received;

std::intptr_t RecordingProc(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) {
  received.push_back(Message{wnd, message, wParam, lParam});
  // A distinctive return value, so DispatchMessage can be checked to pass the procedure's result
  // through.
  return 7;
}

class SdlWindowSystemTest : public ::testing::Test {
 protected:
  // Runs before any fixture is built, so the SdlWindowSystem member starts on the offscreen
  // driver.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }
  void SetUp() override {
    received.clear();
    // Every test starts with the class "Test" registered, which is why registering it again fails
    // below.
    ASSERT_TRUE(windows.RegisterWindowClass(WindowClass{"Test", RecordingProc, "ICONEN"}));
  }

  WindowHandle Create(int width = 160, int height = 120, void* param = nullptr) {
    // The wanted size is the client area, converted to the outer size CreateWindow takes. The
    // shown-window test checks that 200 by 100 comes back as the client size.
    const WindowRect outer = windows.AdjustWindowRect(WindowRect{0, 0, width, height});
    return windows.CreateWindow("Test", "title", WindowStyle::Normal, 0, 0,
                                outer.right - outer.left, outer.bottom - outer.top, param);
  }

  SdlWindowSystem windows;
};

TEST_F(SdlWindowSystemTest, RefusesDuplicateAndIncompleteClasses) {
  // A duplicate name is refused even with a different icon, as are a class without a procedure and
  // a class without a name.
  EXPECT_FALSE(windows.RegisterWindowClass(WindowClass{"Test", RecordingProc, nullptr}));
  EXPECT_FALSE(windows.RegisterWindowClass(WindowClass{"NoProc", nullptr, nullptr}));
  EXPECT_FALSE(windows.RegisterWindowClass(WindowClass{nullptr, RecordingProc, nullptr}));
  windows.UnregisterWindowClass("Test");
  EXPECT_TRUE(windows.RegisterWindowClass(WindowClass{"Test", RecordingProc, nullptr}));
  // An unregistered class name gives the null handle.
  EXPECT_EQ(windows.CreateWindow("Unknown", "t", WindowStyle::Normal, 0, 0, 10, 10, nullptr), 0u);
}

TEST_F(SdlWindowSystemTest, CreationSendsWmCreateWithTheParameter) {
  int param = 0;
  const WindowHandle wnd = Create(160, 120, &param);
  ASSERT_NE(wnd, 0u);
  // WM_CREATE is delivered during CreateWindow itself, as the only message so far, with the
  // creation parameter as lParam.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wnd, wnd);
  EXPECT_EQ(received[0].message, WM_CREATE);
  EXPECT_EQ(received[0].lParam, reinterpret_cast<std::intptr_t>(&param));
  windows.SetWindowUserData(wnd, &param);
  EXPECT_EQ(windows.GetWindowUserData(wnd), &param);
  windows.DestroyWindow(wnd);
  // Once the window is destroyed, its user data reads back as nullptr.
  EXPECT_EQ(windows.GetWindowUserData(wnd), nullptr);
}

// Each window has its own queue: a peek for one window leaves the other's messages.
TEST_F(SdlWindowSystemTest, QueuesArePerWindowAndInOrder) {
  const WindowHandle a = Create();
  const WindowHandle b = Create();
  // b's message is posted first, yet peeking at a returns only a's messages, in posting order.
  windows.PostMessage(b, WM_USER + 1, 0, 0);
  windows.PostMessage(a, WM_KEYDOWN, VK_F1, 0);
  windows.PostMessage(a, WM_QUIT, 0, 0);

  Message message;
  ASSERT_TRUE(windows.PeekMessage(a, message));
  EXPECT_EQ(message.message, WM_KEYDOWN);
  EXPECT_EQ(message.wParam, VK_F1);
  ASSERT_TRUE(windows.PeekMessage(a, message));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_FALSE(windows.PeekMessage(a, message));
  ASSERT_TRUE(windows.PeekMessage(b, message));
  EXPECT_EQ(message.message, WM_USER + 1u);

  received.clear();
  // Dispatch calls the procedure directly instead of queueing, and returns its result.
  EXPECT_EQ(windows.DispatchMessage(Message{a, WM_CLOSE, 0, 0}), 7);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, WM_CLOSE);
}

TEST_F(SdlWindowSystemTest, ShownWindowReportsItsClientSize) {
  const WindowHandle wnd = Create(200, 100);
  windows.ShowWindow(wnd);
  Message message;
  bool sized = false;
  // Drains the whole queue, since other messages may come before the size report.
  while (windows.PeekMessage(wnd, message)) {
    if (message.message == WM_SIZE && message.wParam == SIZE_RESTORED) {
      EXPECT_EQ(message.lParam, 200 | (100 << 16));
      sized = true;
    }
  }
  EXPECT_TRUE(sized);
}

TEST_F(SdlWindowSystemTest, WaitReturnsAtOnceWhenAMessageIsQueued) {
  const WindowHandle wnd = Create();
  windows.PostMessage(wnd, WM_CLOSE, 0, 0);
  // One that ignored the queue would sleep its whole (long) timeout.
  const auto start = platform::MonotonicNanos();
  // The timeout is in milliseconds, as the 50 ms wait below shows with its 40 ms floor. 120000 is
  // two minutes, and the check allows one.
  windows.WaitMessage(120000);
  EXPECT_LT(platform::MonotonicNanos() - start, 60'000'000'000u);
  Message message;
  EXPECT_TRUE(windows.PeekMessage(wnd, message));
}

// A wait that ignored its timeout would never return here; one that returned
// with nothing to take would make a hidden show spin.
TEST_F(SdlWindowSystemTest, WaitEndsWhenItsTimeIsUp) {
  const WindowHandle wnd = Create();
  Message message;
  // Empties the queue so the wait has nothing to return for.
  while (windows.PeekMessage(wnd, message)) {
  }
  const auto start = platform::MonotonicNanos();
  windows.WaitMessage(50);
  const auto elapsed = platform::MonotonicNanos() - start;
  // The time is checked only if nothing arrived, with a 10 ms margin below the 50 ms asked for.
  if (!windows.PeekMessage(wnd, message)) {
    EXPECT_GE(elapsed, 40'000'000u);
  }
}

// Only a mode the display lists exactly is accepted. The offscreen display lists
// none usable, so this checks refusal; window_fullscreen_mode (Xvfb with modes
// added) checks that a listed mode is taken and really set.
TEST_F(SdlWindowSystemTest, SwitchRefusesUnlistedModes) {
  DisplayMode current;
  ASSERT_TRUE(windows.CurrentDisplayMode(current));
  EXPECT_EQ(current.bitsPerPixel, 32);  // SDL's 24-bit colour
  for (const DisplayMode& wanted :
       {DisplayMode{current.width + 1, current.height, 32, current.refresh},
        DisplayMode{current.width, current.height, 32, current.refresh + 1},
        DisplayMode{current.width, current.height, 8, current.refresh}, DisplayMode{}}) {
    EXPECT_FALSE(windows.SwitchDisplayMode(wanted)) << wanted.width << "x" << wanted.height;
  }
}

TEST_F(SdlWindowSystemTest, GlSurfaceFollowsThePixelFormatRules) {
  const WindowHandle wnd = Create();
  const PixelFormatRequest request{32, 16, true};
  // The window handle stands where a device context is expected, and no context has been taken
  // yet, so the answer is 0.
  EXPECT_EQ(windows.ChoosePixelFormat(wnd, request), 0) << "no device context held yet";
  const DeviceContext dc = windows.GetDC(wnd);
  ASSERT_NE(dc, 0u);
  // The same request with its last flag false finds no format.
  EXPECT_EQ(windows.ChoosePixelFormat(dc, PixelFormatRequest{32, 16, false}), 0);
  const int format = windows.ChoosePixelFormat(dc, request);
  ASSERT_NE(format, 0);
  // A context can only be created once the pixel format is set.
  EXPECT_EQ(windows.CreateContext(dc), 0u) << "no pixel format set yet";
  ASSERT_TRUE(windows.SetPixelFormat(dc, format, request));
  EXPECT_FALSE(windows.SetPixelFormat(dc, format, request)) << "a pixel format is set once";

  const GLContextHandle context = windows.CreateContext(dc);
  ASSERT_NE(context, 0u);
  EXPECT_TRUE(windows.MakeCurrent(dc, context));
  windows.SwapBuffers(dc);
  // Making 0 current releases the context, and this succeeds.
  EXPECT_TRUE(windows.MakeCurrent(dc, 0));
  windows.DeleteContext(context);
  // A deleted context can no longer be made current.
  EXPECT_FALSE(windows.MakeCurrent(dc, context));
  windows.ReleaseDC(wnd, dc);
  windows.DestroyWindow(wnd);
}

}  // namespace
