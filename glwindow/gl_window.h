#pragma once
// The OpenGL window framework: the window record, its creation and release, the
// projection, and the driver with its message and frame loops.

#include <array>
#include <cstdint>

#include "platform/window_system.h"
#include "setup/demo_settings.h"

// One byte per virtual-key code, true while the key is down.
using KeyStates = std::array<bool, 256>;

class ShowDriver;

struct GLApplication {
  const char* ClassName = nullptr;  // "Vostrel"
};

struct GLWindow {
  KeyStates* Keys = nullptr;
  // The driver that built the window and takes its requests; none offscreen.
  ShowDriver* Driver = nullptr;
  platform::WindowHandle Wnd = 0;
  platform::DeviceContext DC = 0;
  platform::GLContextHandle GLContext = 0;
  GLApplication* App = nullptr;
  const char* Title = nullptr;
  std::int32_t Width = 0;   // requested client width (windowed) or display width (fullscreen)
  std::int32_t Height = 0;  // likewise
  std::int32_t BitsPerPixel = 0;
  bool FullScreen = false;
  std::int32_t Refresh = 0;
  bool VSync = false;
  bool Visible = false;   // frames are drawn only while set
  double LastTime = 0.0;  // ms: tick count at creation, then the previous frame's music time
  // ms from the start of the frame being drawn until it is expected on screen,
  // set by the driver before each frame.
  double PresentLeadMs = 0.0;
  // Keys that went down since the last frame's Update, released or not: a tap
  // shorter than a frame still counts once.
  KeyStates KeysPressed{};
};

// The demo's hooks, called by the driver with its window: Init after every
// window creation with the context current (false ends the show), Update (with
// the key states) and Frame for every drawn frame, Shutdown after every message
// loop, and Idle (optional) now and then while the window cannot be seen, so
// that a hidden show can still end.
struct DemoHooks {
  bool (*Init)(GLWindow& window, KeyStates& keys);
  void (*Update)(GLWindow& window, const KeyStates& keys);
  void (*Frame)(GLWindow& window);
  void (*Shutdown)();
  void (*Idle)(GLWindow& window) = nullptr;
};

bool RegisterGLClass(GLApplication& app);
bool SwitchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                       std::int32_t refresh);
bool BuildGLWindow(GLWindow& window);
bool ReleaseGLWindow(GLWindow& window);
void ApplyViewport(std::int32_t width, std::int32_t height);

// Runs the show with the settings of the setup dialog (nullptr when there was
// none: windowed 320 x 240). Returns -1 when the window class could not be
// registered, 0 otherwise.
std::int32_t RunGLWindow(const DemoSettings* settings, const DemoHooks& hooks);

std::intptr_t GLWindowProc(platform::WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam);

// Ends the window's message loop after the frame being drawn, and the program
// with it: no window follows. A window without a driver gets only the quit.
void RequestQuit(GLWindow& window);

// Escape asks to quit, F1 the driver for the other mode, when down now or
// pressed since the last frame: the show's Update hook.
void DemoUpdate(GLWindow& window, const KeyStates& keys);
