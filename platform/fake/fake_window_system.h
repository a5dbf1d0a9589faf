#pragma once
// A window system that exists only in memory, for the framework's tests. It
// journals every call that acquires or gives back something, can be told to
// refuse each step, keeps real per-window queues, and never blocks: a wait with
// nothing to deliver asks the test's OnWait for input and fails if there is none.

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window_system.h"

namespace platform {

class FakeWindowSystem final : public WindowSystem {
 public:
  FakeWindowSystem();            // installs itself as the process's window system
  ~FakeWindowSystem() override;  // and uninstalls itself
  FakeWindowSystem(const FakeWindowSystem&) = delete;
  FakeWindowSystem& operator=(const FakeWindowSystem&) = delete;

  // Steps the fake refuses when set.
  struct Refusals {
    bool registerClass = false;
    bool createWindow = false;
    bool getDC = false;
    bool choosePixelFormat = false;
    bool setPixelFormat = false;
    bool createContext = false;
    bool makeCurrent = false;
  } refuse;

  // The display: its list of modes and the mode it is in.
  std::vector<DisplayMode> modes{{1024, 768, 32, 60}, {800, 600, 32, 60}, {640, 480, 16, 75}};
  DisplayMode current{1280, 1024, 32, 60};
  bool cursorVisible = true;

  // A normal window's frame: AdjustWindowRect grows the client rectangle by it.
  WindowRect frame{-4, -24, 4, 4};

  struct Window {
    std::string className, title;
    WindowStyle style = WindowStyle::Normal;
    std::int32_t x = 0, y = 0, width = 0, height = 0;  // outer rectangle
    void* userData = nullptr;
    bool shown = false;
    std::deque<Message> queue;
  };
  std::map<WindowHandle, Window> windows;  // the live windows
  std::set<std::string> classes;           // the registered classes
  std::set<GLContextHandle> contexts;      // the live contexts
  GLContextHandle currentContext = 0;
  std::set<DeviceContext> heldDCs;

  // Everything acquired and given back, in call order ("CreateWindow 1", ...).
  std::vector<std::string> journal;
  // Every message box, as "caption: text", in order.
  std::vector<std::string> messageBoxes;
  int swaps = 0;
  int waits = 0;
  std::vector<int> swapIntervals;
  // The messages the framework left to DefWindowProc.
  std::vector<std::uint32_t> defaulted;
  std::uint32_t tick = 5000000;
  // WaitMessage calls that ended by their timeout, with nothing waiting.
  int timeouts = 0;
  static constexpr int kMaxTimeouts = 10000;
  // Called when WaitMessage finds no message anywhere; it may post one.
  std::function<void()> onWait;
  // The time NowNanos answers (it moves only when a test moves it), and the
  // presentation time ExpectedPresentation answers (0: none known).
  std::uint64_t nowNs = 0;
  std::uint64_t presentationNs = 0;
  // Called by every SwapBuffers, after counting it: a test that scripts when
  // swaps return moves nowNs here.
  std::function<void()> onSwap;

  // The journal entries that start with `prefix`.
  std::vector<std::string> JournalOf(const std::string& prefix) const;
  // A window's handle, or 0: the most recently created one that is alive.
  WindowHandle LastWindow() const;

  bool RegisterWindowClass(const WindowClass& windowClass) override;
  void UnregisterWindowClass(const char* className) override;
  bool CurrentDisplayMode(DisplayMode& mode) override;
  bool SwitchDisplayMode(const DisplayMode& mode) override;
  void RestoreDisplayMode(const DisplayMode& saved) override;
  void ShowCursor(bool show) override;
  WindowRect AdjustWindowRect(const WindowRect& client) override;
  WindowHandle CreateWindow(const char* className, const char* title, WindowStyle style,
                            std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            void* createParam) override;
  void DestroyWindow(WindowHandle wnd) override;
  void ShowWindow(WindowHandle wnd) override;
  void SetWindowUserData(WindowHandle wnd, void* data) override;
  void* GetWindowUserData(WindowHandle wnd) override;
  DeviceContext GetDC(WindowHandle wnd) override;
  void ReleaseDC(WindowHandle wnd, DeviceContext dc) override;
  int ChoosePixelFormat(DeviceContext dc, const PixelFormatRequest& request) override;
  bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatRequest& request) override;
  GLContextHandle CreateContext(DeviceContext dc) override;
  bool MakeCurrent(DeviceContext dc, GLContextHandle context) override;
  void DeleteContext(GLContextHandle context) override;
  void SwapBuffers(DeviceContext dc) override;
  bool HasSwapInterval() override { return true; }
  bool SetSwapInterval(int interval) override;
  void PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) override;
  bool PeekMessage(WindowHandle wnd, Message& message) override;
  void WaitMessage(std::uint32_t timeoutMs) override;
  std::intptr_t DispatchMessage(const Message& message) override;
  std::intptr_t DefWindowProc(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
  void MessageBox(const char* text, const char* caption) override;
  std::uint32_t TickCount() override { return tick; }
  std::uint64_t NowNanos() override { return nowNs; }
  std::uint64_t ExpectedPresentation(WindowHandle) override { return presentationNs; }

 private:
  std::map<std::string, WindowProc> procs_;
  WindowHandle nextWindow_ = 1;
  GLContextHandle nextContext_ = 1;
};

// "WIDTHxHEIGHTxBITS@REFRESH", as the journal writes modes.
std::string ModeText(const DisplayMode& mode);

}  // namespace platform
