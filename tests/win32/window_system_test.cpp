// The Win32 window system's own rules, on real windows under Wine: what the
// framework's procedure is shown of a system command, the thread's quit, and
// the active window that outlives its destruction until its successor has the
// foreground, the desktop's mode given back, and the fullscreen show sent to
// the background only when the foreground stays away. (Wine opens no keyboard menu
// on Alt, so the menu loop that Windows would open is for docs/windows.md's
// checklist.)

#include "platform/window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
// clang-format off: <windows.h> comes last, its macros would rename the names above
#include "platform/win32/win32.h"
// clang-format on

namespace {

constexpr const char* kClass = "VostrelWindowSystemTest";

struct Seen {
  std::uint32_t message;
  std::uintptr_t wParam;
};
std::vector<Seen> seen;

std::intptr_t Proc(platform::WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  seen.push_back({message, wParam});
  return platform::Windows().DefWindowProc(wnd, message, wParam, lParam);
}

HWND Hwnd(platform::WindowHandle wnd) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(wnd)));
}

class Win32WindowSystemTest : public testing::Test {
 public:
  void SetUp() override {
    seen.clear();
    ASSERT_TRUE(windows.RegisterWindowClass({kClass, Proc, nullptr}));
  }
  void TearDown() override { windows.UnregisterWindowClass(kClass); }

  platform::WindowHandle Shown() {
    const auto wnd = windows.CreateWindow(kClass, "test", platform::WindowStyle::Normal, 0, 0, 320,
                                          240, nullptr);
    windows.ShowWindow(wnd);
    return wnd;
  }

  platform::WindowSystem& windows = platform::Windows();
};

// Dispatches the thread's messages until a timer of its own, set now, fires:
// the system's timers that expire before it have then been dispatched too.
void PumpFor(UINT ms) {
  const UINT_PTR mine = SetTimer(nullptr, 0, ms, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == mine) break;
    DispatchMessageA(&msg);
  }
  KillTimer(nullptr, mine);
}

platform::DisplayMode Now(platform::WindowSystem& windows) {
  platform::DisplayMode mode;
  EXPECT_TRUE(windows.CurrentDisplayMode(mode));
  return mode;
}

TEST_F(Win32WindowSystemTest, SystemCommandsArriveWithTheirLowBitsCleared) {
  const auto wnd = Shown();
  seen.clear();
  SendMessageA(Hwnd(wnd), WM_SYSCOMMAND, SC_SCREENSAVE | 0x2, 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().message, WM_SYSCOMMAND);
  EXPECT_EQ(seen.front().wParam, std::uintptr_t{SC_SCREENSAVE});
  windows.DestroyWindow(wnd);
}

TEST_F(Win32WindowSystemTest, AQuitIsTheThreadsAndArrivesAfterTheWindowsMessages) {
  const auto wnd = Shown();
  platform::Message message;
  while (windows.PeekMessage(wnd, message)) windows.DispatchMessage(message);
  windows.PostMessage(wnd, WM_USER + 1, 0, 0);
  windows.PostMessage(wnd, WM_QUIT, 0, 0);
  windows.PostMessage(wnd, WM_USER + 2, 0, 0);
  std::vector<std::uint32_t> order;
  while (windows.PeekMessage(wnd, message)) {
    order.push_back(message.message);
    if (message.message == WM_QUIT) break;
    windows.DispatchMessage(message);
  }
  EXPECT_EQ(order, (std::vector<std::uint32_t>{WM_USER + 1, WM_USER + 2, WM_QUIT}));
  windows.DestroyWindow(wnd);
}

TEST_F(Win32WindowSystemTest, TheActiveWindowGoesOnlyOnceItsSuccessorHasTheForeground) {
  const auto first = Shown();
  ASSERT_EQ(GetActiveWindow(), Hwnd(first));
  windows.DestroyWindow(first);
  EXPECT_TRUE(IsWindow(Hwnd(first))) << "destroyed while nothing else of ours could take the focus";
  const auto second = windows.CreateWindow(kClass, "second", platform::WindowStyle::Normal, 0, 0,
                                           320, 240, nullptr);
  EXPECT_TRUE(IsWindow(Hwnd(first)));
  windows.ShowWindow(second);
  EXPECT_FALSE(IsWindow(Hwnd(first)));
  EXPECT_EQ(GetActiveWindow(), Hwnd(second));
  EXPECT_EQ(GetFocus(), Hwnd(second));
  windows.DestroyWindow(second);
}

TEST_F(Win32WindowSystemTest, UnregisteringTheClassTakesTheRetiredWindowWithIt) {
  const auto wnd = Shown();
  windows.DestroyWindow(wnd);
  windows.UnregisterWindowClass(kClass);
  EXPECT_FALSE(IsWindow(Hwnd(wnd)));
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), kClass, &wc)) << "class still registered";
  ASSERT_TRUE(windows.RegisterWindowClass({kClass, Proc, nullptr}));  // for TearDown
}

// ChangeDisplaySettings without a mode puts back the mode the system has on
// record for the desktop. Should that record name the show's mode, the display
// would stay in it while the call reports success: the mode read before the
// switch is then set. (Only ever run under Wine, in a prefix of its own: the
// record is the user's setting on Windows.)
TEST_F(Win32WindowSystemTest, TheDesktopGetsItsModeBackWhenTheSystemsRecordNamesTheShows) {
  platform::DisplayMode desktop;
  ASSERT_TRUE(windows.CurrentDisplayMode(desktop));
  const platform::DisplayMode show{1024, 768, desktop.bitsPerPixel, 60};
  ASSERT_NE(desktop.width, show.width) << "the session's desktop must differ from the show's mode";
  ASSERT_TRUE(windows.SwitchDisplayMode(show));

  DEVMODEA record{};
  record.dmSize = sizeof record;
  record.dmPelsWidth = static_cast<DWORD>(show.width);
  record.dmPelsHeight = static_cast<DWORD>(show.height);
  record.dmBitsPerPel = static_cast<DWORD>(show.bitsPerPixel);
  record.dmDisplayFrequency = static_cast<DWORD>(show.refresh);
  record.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  ASSERT_EQ(ChangeDisplaySettingsA(&record, CDS_UPDATEREGISTRY | CDS_NORESET),
            DISP_CHANGE_SUCCESSFUL);

  windows.RestoreDisplayMode(desktop);
  platform::DisplayMode now;
  ASSERT_TRUE(windows.CurrentDisplayMode(now));
  EXPECT_EQ(now.width, desktop.width);
  EXPECT_EQ(now.height, desktop.height);
}

// A window manager may take the focus for a moment while one show window
// follows another and hand it straight back: the show stays as it is. Only a
// foreground that stays away gives the desktop its mode back and minimises it.
TEST_F(Win32WindowSystemTest, TheFullscreenShowGoesToTheBackgroundOnlyWhenTheForegroundStaysAway) {
  const platform::DisplayMode desktop = Now(windows);
  const platform::DisplayMode show{1024, 768, desktop.bitsPerPixel, 60};
  ASSERT_NE(desktop.width, show.width) << "the session's desktop must differ from the show's mode";
  ASSERT_TRUE(windows.SwitchDisplayMode(show));
  const auto wnd = windows.CreateWindow(kClass, "show", platform::WindowStyle::FullScreenPopup, 0,
                                        0, show.width, show.height, nullptr);
  windows.ShowWindow(wnd);
  const HWND hwnd = Hwnd(wnd);

  const auto minimised = [] {
    return std::count_if(seen.begin(), seen.end(), [](const Seen& s) {
      return s.message == WM_SIZE && s.wParam == SIZE_MINIMIZED;
    });
  };
  seen.clear();
  SendMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
  SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  PumpFor(2000);  // four times the grace
  EXPECT_EQ(minimised(), 0) << "minimised for a foreground handed straight back";
  EXPECT_FALSE(IsIconic(hwnd));
  EXPECT_EQ(Now(windows).width, show.width);

  SendMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
  const ULONGLONG lost = GetTickCount64();
  while (!IsIconic(hwnd) && GetTickCount64() - lost < 30000) PumpFor(50);
  EXPECT_TRUE(IsIconic(hwnd)) << "still shown with the foreground away";
  EXPECT_EQ(Now(windows).width, desktop.width) << "the desktop did not get its mode back";

  windows.DestroyWindow(wnd);
  windows.RestoreDisplayMode(desktop);
}

}  // namespace
