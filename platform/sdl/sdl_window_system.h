#pragma once
// The window system over SDL2 (video, OpenGL) and FLTK (message boxes).
//
// Window handles are our own ids, each mapped to an SDL_Window with its own
// message queue. SDL's events are translated into the framework's messages
// whenever a queue is read (sdl_events.h), so the loop never sees SDL.

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/sdl/display_mode_guard.h"
#include "platform/window_system.h"

namespace platform {

class SdlWindowSystem final : public WindowSystem {
 public:
  SdlWindowSystem();
  ~SdlWindowSystem() override;
  SdlWindowSystem(const SdlWindowSystem&) = delete;
  SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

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
  bool HasSwapInterval() override;
  bool SetSwapInterval(int interval) override;

  void PostMessage(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) override;
  bool PeekMessage(WindowHandle wnd, Message& message) override;
  void WaitMessage(std::uint32_t timeoutMs) override;
  std::intptr_t DispatchMessage(const Message& message) override;
  std::intptr_t DefWindowProc(WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;

  void MessageBox(const char* text, const char* caption) override;
  std::uint32_t TickCount() override;

  // What the last accepted switch read back: the display's mode and the
  // drawable size of its window, both the requested mode.
  struct ShownFullScreen {
    DisplayMode mode;
    std::int32_t drawableWidth = 0, drawableHeight = 0;
  };
  std::optional<ShownFullScreen> LastFullScreen() const { return lastFullScreen_; }

 private:
  struct Class {
    WindowProc proc = nullptr;
    SDL_Surface* icon = nullptr;
  };
  struct Window {
    SDL_Window* sdl = nullptr;
    std::string className;
    void* userData = nullptr;
    std::deque<Message> queue;
    bool fullScreen = false;  // holds a switched display mode
    bool dcHeld = false;
    bool hasPixelFormat = false;
    // A normal window given its outer size (not one from AdjustWindowRect):
    // the client is shrunk by the frame once the window manager has framed it.
    bool sizeIsOuter = false;
    std::int32_t outerWidth = 0, outerHeight = 0;
  };

  Window* Find(WindowHandle wnd);
  WindowHandle HandleOf(std::uint32_t sdlWindowId);
  void Pump();
  void Translate(const SDL_Event& event);
  bool AnyMessageWaiting() const;
  void DropSwitchedWindow();

  DisplayModeGuard guard_;  // first: forked before SDL starts any thread
  bool videoReady_ = false;
  bool glLibraryHeld_ = false;  // one reference to SDL's GL library, for the program's life
  std::map<std::string, Class> classes_;
  std::map<WindowHandle, Window> windows_;
  std::map<GLContextHandle, SDL_GLContext> contexts_;
  WindowHandle nextWindow_ = 1;
  GLContextHandle nextContext_ = 1;
  std::optional<WindowRect> lastAdjustedClient_;  // consumed by the next CreateWindow
  // The shown fullscreen window of an accepted switch, until CreateWindow takes it.
  SDL_Window* switchedWindow_ = nullptr;
  std::optional<ShownFullScreen> lastFullScreen_;
};

}  // namespace platform
