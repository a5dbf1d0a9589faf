/*
 * Serves as a window system that reports no swap-interval control and still records any interval
 * it is asked for. It installs itself as the platform window system on construction and clears
 * that on destruction, so it covers only the scope it lives in. All other calls go to Unexpected,
 * so a test using it fails at once on anything beyond the swap interval.
 */
#pragma once
// A window system whose driver offers no control over the swap interval. DemoInit
// asks only about the swap interval; every other call is a test failure.

#include <stdexcept>
#include <vector>

#include "platform/window_system.h"

class NoSwapControl final : public platform::WindowSystem {
 public:
  NoSwapControl() { platform::SetWindowSystem(this); }
  // The destructor installs nullptr, so it leaves no window system behind rather than putting back
  // one that was there before.
  ~NoSwapControl() override { platform::SetWindowSystem(nullptr); }

  bool HasSwapInterval() override { return false; }
  // Records the interval and reports failure. A caller that checks HasSwapInterval first leaves
  // `intervals` empty.
  bool SetSwapInterval(int interval) override {
    intervals.push_back(interval);
    return false;
  }
  std::vector<int> intervals;

 private:
  using WH = platform::WindowHandle;
  using DC = platform::DeviceContext;
  // Being [[noreturn]], Unexpected lets the overrides below that return values end without a
  // return statement.
  [[noreturn]] static void Unexpected() { throw std::logic_error("unexpected window system call"); }

  bool RegisterWindowClass(const platform::WindowClass&) override { Unexpected(); }
  void UnregisterWindowClass(const char*) override { Unexpected(); }
  bool CurrentDisplayMode(platform::DisplayMode&) override { Unexpected(); }
  bool SwitchDisplayMode(const platform::DisplayMode&) override { Unexpected(); }
  void RestoreDisplayMode(const platform::DisplayMode&) override { Unexpected(); }
  void ShowCursor(bool) override { Unexpected(); }
  platform::WindowRect AdjustWindowRect(const platform::WindowRect&) override { Unexpected(); }
  WH CreateWindow(const char*, const char*, platform::WindowStyle, std::int32_t, std::int32_t,
                  std::int32_t, std::int32_t, void*) override {
    Unexpected();
  }
  void DestroyWindow(WH) override { Unexpected(); }
  void ShowWindow(WH) override { Unexpected(); }
  void SetWindowUserData(WH, void*) override { Unexpected(); }
  void* GetWindowUserData(WH) override { Unexpected(); }
  DC GetDC(WH) override { Unexpected(); }
  void ReleaseDC(WH, DC) override { Unexpected(); }
  int ChoosePixelFormat(DC, const platform::PixelFormatRequest&) override { Unexpected(); }
  bool SetPixelFormat(DC, int, const platform::PixelFormatRequest&) override { Unexpected(); }
  platform::GLContextHandle CreateContext(DC) override { Unexpected(); }
  bool MakeCurrent(DC, platform::GLContextHandle) override { Unexpected(); }
  void DeleteContext(platform::GLContextHandle) override { Unexpected(); }
  void SwapBuffers(DC) override { Unexpected(); }
  void PostMessage(WH, std::uint32_t, std::uintptr_t, std::intptr_t) override { Unexpected(); }
  bool PeekMessage(WH, platform::Message&) override { Unexpected(); }
  void WaitMessage(std::uint32_t) override { Unexpected(); }
  std::intptr_t DispatchMessage(const platform::Message&) override { Unexpected(); }
  std::intptr_t DefWindowProc(WH, std::uint32_t, std::uintptr_t, std::intptr_t) override {
    Unexpected();
  }
  void MessageBox(const char*, const char*) override { Unexpected(); }
  // Even the tick count throws, so the code under test may not read the clock through this system.
  std::uint32_t TickCount() override { Unexpected(); }
};
