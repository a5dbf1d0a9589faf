#pragma once
// The window system in a web page: one show area with its <canvas>, whose
// drawing buffer takes the window's size; fullscreen through the Fullscreen
// API; the keys the show listens to (Escape, F1) come from the page as
// WM_KEYDOWN and WM_KEYUP; the GL is WebGL behind the show's own GL seam.
// Nothing here blocks: WaitMessage returns at once, since the browser drives
// the passes from its animation frames.

#include <deque>
#include <limits>
#include <string>

#include "platform/window_system.h"

namespace platform::web {

class WebWindowSystem : public WindowSystem {
 public:
  bool RegisterWindowClass(const WindowClass& windowClass) override;
  void UnregisterWindowClass(const char* className) override;
  bool CurrentDisplayMode(DisplayMode& mode) override;
  bool SwitchDisplayMode(const DisplayMode& mode) override;
  void RestoreDisplayMode(const DisplayMode& saved) override;
  void ShowCursor(bool show) override;
  WindowRect AdjustWindowRect(const WindowRect& client) override { return client; }
  WindowHandle CreateWindow(const char* className, const char* title, WindowStyle style,
                            std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            void* createParam) override;
  void DestroyWindow(WindowHandle wnd) override;
  void ShowWindow(WindowHandle wnd) override;
  void SetWindowUserData(WindowHandle wnd, void* data) override;
  void* GetWindowUserData(WindowHandle wnd) override;
  DeviceContext GetDC(WindowHandle wnd) override { return wnd == window_ ? wnd : 0; }
  void ReleaseDC(WindowHandle, DeviceContext) override {}
  int ChoosePixelFormat(DeviceContext, const PixelFormatRequest&) override { return 1; }
  bool SetPixelFormat(DeviceContext, int, const PixelFormatRequest&) override { return true; }
  GLContextHandle CreateContext(DeviceContext dc) override;
  bool MakeCurrent(DeviceContext dc, GLContextHandle context) override;
  void DeleteContext(GLContextHandle) override {}  // the canvas keeps its one context
  void SwapBuffers(DeviceContext dc) override;
  bool HasSwapInterval() override { return false; }  // the browser paces its frames
  bool SetSwapInterval(int) override { return false; }
  void PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) override;
  bool PeekMessage(WindowHandle wnd, Message& message) override;
  void WaitMessage(std::uint32_t) override {}
  std::intptr_t DispatchMessage(const Message& message) override;
  std::intptr_t DefWindowProc(WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) override {
    return 0;
  }
  void MessageBox(const char* text, const char* caption) override;
  std::uint32_t TickCount() override;

  // The time stamp of the animation frame about to be drawn (performance.now's
  // clock, ms); a frame drawn outside one (a timer's) passes NaN.
  void AnimationFrame(double timeMs);
  // A frame started by an animation frame is on screen at the browser's next
  // refresh after its time stamp, one refresh period on.
  std::uint64_t ExpectedPresentation(WindowHandle wnd) override;

  // From the page: a key of the show, or the show area shown or hidden.
  void Key(int virtualKey, bool down);
  void Visibility(bool visible);

  // The current window and its drawing buffer's size; 0 without a window.
  WindowHandle Current() const { return window_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  WindowProc proc_ = nullptr;
  std::string className_;
  WindowHandle window_ = 0;
  WindowHandle lastHandle_ = 0;
  void* userData_ = nullptr;
  int width_ = 0, height_ = 0;
  bool fullScreen_ = false;
  int context_ = 0;  // the canvas's WebGL context, made once
  std::deque<Message> queue_;
  double frameTimeMs_ = std::numeric_limits<double>::quiet_NaN();  // no animation frame yet
  double refreshMs_ = 1000.0 / 60.0;  // the refresh period, from the frames' own pace
};

WebWindowSystem& WebWindows();

}  // namespace platform::web
