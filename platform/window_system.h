#pragma once
// The window system as the GL window framework uses it: window classes, windows
// with a per-window message queue, display modes, the cursor, an OpenGL surface
// and context, message boxes and the tick count. One real implementation over
// SDL2 (sdl_window_system.cpp) and a fake for tests (fake/fake_window_system.h).
//
// The message numbers, size kinds and virtual-key codes are those the framework
// was designed around; the SDL implementation translates its events into them.

#include <cstdint>

#include "platform/clock.h"

namespace platform {

using WindowHandle = std::uint32_t;     // 0: no window
using DeviceContext = std::uint32_t;    // 0: none held
using GLContextHandle = std::uint32_t;  // 0: no context

enum : std::uint32_t {
  WM_CREATE = 0x0001,
  WM_SIZE = 0x0005,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_SYSCOMMAND = 0x0112,
  WM_USER = 0x0400,
};

// wParam of WM_SIZE; lParam carries the client width (low 16 bits) and height (high 16 bits).
enum : std::uintptr_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// wParam of WM_SYSCOMMAND for the screen saver and the monitor's power saving.
enum : std::uintptr_t { SC_SCREENSAVE = 0xF140, SC_MONITORPOWER = 0xF170 };

// Virtual-key codes (wParam of WM_KEYDOWN and WM_KEYUP).
enum : std::uintptr_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
  VK_MENU = 0x12, VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
  VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
  VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
  // '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
  VK_F1 = 0x70,  // VK_F1 + n - 1 for F1..F24
};

struct Message {
  WindowHandle wnd = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

using WindowProc = std::intptr_t (*)(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

struct WindowClass {
  const char* className = nullptr;
  WindowProc proc = nullptr;
  const char* iconResource = nullptr;  // name of an embedded image, or nullptr
};

struct DisplayMode {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bitsPerPixel = 0;
  std::int32_t refresh = 0;
};

enum class WindowStyle {
  Normal,          // frame, caption, minimise/maximise/close; resizable
  FullScreenPopup  // borderless, topmost, covering the switched display
};

struct WindowRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct PixelFormatRequest {
  std::uint8_t colorBits = 32;
  std::uint8_t depthBits = 16;
  bool doubleBuffer = true;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Window classes. Registration can be refused.
  virtual bool RegisterWindowClass(const WindowClass& windowClass) = 0;
  virtual void UnregisterWindowClass(const char* className) = 0;

  // Display modes. SwitchDisplayMode changes the mode for the life of the
  // program (or until restored) and refuses a mode the display cannot set.
  virtual bool CurrentDisplayMode(DisplayMode& mode) = 0;
  virtual bool SwitchDisplayMode(const DisplayMode& mode) = 0;
  virtual void RestoreDisplayMode(const DisplayMode& saved) = 0;
  virtual void ShowCursor(bool show) = 0;

  // The outer rectangle of a normal window whose client area is `client`.
  virtual WindowRect AdjustWindowRect(const WindowRect& client) = 0;

  // Creates a hidden window at (x, y) with the given outer size; the class's
  // procedure receives WM_CREATE with lParam = createParam before this returns.
  virtual WindowHandle CreateWindow(const char* className, const char* title, WindowStyle style,
                                    std::int32_t x, std::int32_t y, std::int32_t width,
                                    std::int32_t height, void* createParam) = 0;
  virtual void DestroyWindow(WindowHandle wnd) = 0;
  virtual void ShowWindow(WindowHandle wnd) = 0;

  // A per-window pointer slot, for the window procedure.
  virtual void SetWindowUserData(WindowHandle wnd, void* data) = 0;
  virtual void* GetWindowUserData(WindowHandle wnd) = 0;

  // The OpenGL surface and context of a window.
  virtual DeviceContext GetDC(WindowHandle wnd) = 0;
  virtual void ReleaseDC(WindowHandle wnd, DeviceContext dc) = 0;
  virtual int ChoosePixelFormat(DeviceContext dc, const PixelFormatRequest& request) = 0;  // 0: none
  virtual bool SetPixelFormat(DeviceContext dc, int format, const PixelFormatRequest& request) = 0;
  virtual GLContextHandle CreateContext(DeviceContext dc) = 0;
  virtual bool MakeCurrent(DeviceContext dc, GLContextHandle context) = 0;  // context 0 detaches
  virtual void DeleteContext(GLContextHandle context) = 0;
  virtual void SwapBuffers(DeviceContext dc) = 0;
  // false when the driver offers no control over the swap interval.
  virtual bool HasSwapInterval() = 0;
  virtual bool SetSwapInterval(int interval) = 0;

  // The message queue of each window.
  virtual void PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam) = 0;
  // Takes the next message for `wnd` without blocking; false when there is none.
  virtual bool PeekMessage(WindowHandle wnd, Message& message) = 0;
  // Blocks until a message is waiting (for any window), or until `timeoutMs`
  // have passed.
  virtual void WaitMessage(std::uint32_t timeoutMs) = 0;
  // Calls the window class's procedure with the message.
  virtual std::intptr_t DispatchMessage(const Message& message) = 0;
  virtual std::intptr_t DefWindowProc(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;

  // A message box with no owner, an OK button and the warning icon; waits for the user.
  virtual void MessageBox(const char* text, const char* caption) = 0;

  // Milliseconds since the system started (platform::TickCount on the real one).
  virtual std::uint32_t TickCount() = 0;

  // The clock the driver times its frames and swaps by.
  virtual std::uint64_t NowNanos() { return platform::MonotonicNanos(); }
  // When the frame about to be drawn in `wnd` will be on screen, by NowNanos,
  // for a window system that knows (a browser's animation frame: its time
  // stamp plus a refresh); 0 when it does not, and the driver estimates it from
  // the swaps it times.
  virtual std::uint64_t ExpectedPresentation(WindowHandle /*wnd*/) { return 0; }
};

// The process-wide window system: the SDL one unless a test installed another.
WindowSystem& Windows();
void SetWindowSystem(WindowSystem* system);  // nullptr restores the real one

}  // namespace platform
