// The GL window's lifecycle: the class, the display mode, the window with its
// pixel format and context, the projection, and the release in reverse order.

#include "glwindow/gl_window.h"

#include <cmath>
#include <numbers>

#include "platform/gl_api.h"

namespace {

constexpr const char* kIconResource = "ICONEN";
constexpr double kFieldOfViewDegrees = 45.0;
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 100.0;

// The desktop's mode, read afresh before every switch to fullscreen.
platform::DisplayMode SavedDisplayMode{};

void ShowError(const char* text) { platform::Windows().MessageBox(text, "Error"); }

// Gives back what a failed BuildGLWindow acquired, in reverse order, leaving the
// handles at 0. A display switched for this window is restored and the cursor
// shown again, since the driver ends without releasing a window it never got.
bool GiveBack(GLWindow& window, bool switched) {
  auto& windows = platform::Windows();
  if (window.DC != 0) {
    windows.ReleaseDC(window.Wnd, window.DC);
    window.DC = 0;
  }
  if (window.Wnd != 0) {
    windows.DestroyWindow(window.Wnd);
    window.Wnd = 0;
  }
  if (switched) {
    windows.RestoreDisplayMode(SavedDisplayMode);
    windows.ShowCursor(true);
  }
  return false;
}

}  // namespace

bool RegisterGLClass(GLApplication& app) {
  const platform::WindowClass windowClass{app.ClassName, GLWindowProc, kIconResource};
  if (!platform::Windows().RegisterWindowClass(windowClass)) {
    ShowError("RegisterClassEx Failed!");
    return false;
  }
  return true;
}

bool SwitchDisplayMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                       std::int32_t refresh) {
  return platform::Windows().SwitchDisplayMode(
      platform::DisplayMode{width, height, bitsPerPixel, refresh});
}

bool BuildGLWindow(GLWindow& window) {
  auto& windows = platform::Windows();
  const platform::PixelFormatRequest request{static_cast<std::uint8_t>(window.BitsPerPixel & 0xFF),
                                             16, true};
  auto style = platform::WindowStyle::Normal;
  platform::WindowRect rect{0, 0, window.Width, window.Height};
  bool switched = false;

  if (window.FullScreen) {
    windows.CurrentDisplayMode(SavedDisplayMode);
    if (SwitchDisplayMode(window.Width, window.Height, window.BitsPerPixel, window.Refresh)) {
      windows.ShowCursor(false);
      style = platform::WindowStyle::FullScreenPopup;
      switched = true;
    } else {
      // The text keeps a backslash and an n between its sentences, as it always has.
      ShowError("Mode Switch Failed.\\nRunning In Windowed Mode.");
      window.FullScreen = false;
      // A normal window of the unadjusted rectangle: its outer size is Width x Height.
    }
  } else {
    rect = windows.AdjustWindowRect(rect);
  }

  window.Wnd = windows.CreateWindow(window.App->ClassName, window.Title, style, 0, 0,
                                    rect.right - rect.left, rect.bottom - rect.top, &window);
  if (window.Wnd == 0) return GiveBack(window, switched);

  window.DC = windows.GetDC(window.Wnd);
  if (window.DC == 0) return GiveBack(window, switched);

  const int format = windows.ChoosePixelFormat(window.DC, request);
  if (format == 0 || !windows.SetPixelFormat(window.DC, format, request)) {
    return GiveBack(window, switched);
  }

  window.GLContext = windows.CreateContext(window.DC);
  if (window.GLContext == 0) return GiveBack(window, switched);
  if (!windows.MakeCurrent(window.DC, window.GLContext)) {
    windows.DeleteContext(window.GLContext);
    window.GLContext = 0;
    return GiveBack(window, switched);
  }

  windows.ShowWindow(window.Wnd);
  window.Visible = true;
  ApplyViewport(window.Width, window.Height);
  window.Keys->fill(false);
  window.KeysPressed.fill(false);
  window.LastTime = static_cast<double>(windows.TickCount());
  return true;
}

bool ReleaseGLWindow(GLWindow& window) {
  auto& windows = platform::Windows();
  if (window.Wnd != 0) {
    if (window.DC != 0) {
      windows.MakeCurrent(window.DC, 0);
      if (window.GLContext != 0) {
        windows.DeleteContext(window.GLContext);
        window.GLContext = 0;
      }
      windows.ReleaseDC(window.Wnd, window.DC);
      window.DC = 0;
    }
    windows.DestroyWindow(window.Wnd);
    window.Wnd = 0;
  }
  if (window.FullScreen) {
    windows.RestoreDisplayMode(SavedDisplayMode);
    windows.ShowCursor(true);
  }
  return true;
}

// A client area dragged to zero height keeps the aspect of a one-pixel-high one,
// so the projection stays finite and the program keeps running.
void ApplyViewport(std::int32_t width, std::int32_t height) {
  gl::Viewport(0, 0, width, height);
  gl::MatrixMode(GL_PROJECTION);
  gl::LoadIdentity();
  const double aspect = static_cast<double>(width) / static_cast<double>(height > 0 ? height : 1);
  const double top = kNearPlane * std::tan(kFieldOfViewDegrees * std::numbers::pi / 360.0);
  const double right = top * aspect;
  gl::Frustum(-right, right, -top, top, kNearPlane, kFarPlane);
  gl::MatrixMode(GL_MODELVIEW);
  gl::LoadIdentity();
}
