// The driver: the settings hand-over, the window procedure, the message loop
// with its frames, and the requests that end a loop.

#include "glwindow/gl_window.h"

bool ProgramRunning = false;
bool StartFullScreen = false;

namespace {

constexpr const char* kClassName = "Vostrel";
constexpr const char* kTitle = "Brasmo - vostrel";

void ShowError(const char* text) { platform::Windows().MessageBox(text, "Error"); }

// Takes the dialog's choices into the window record; without a dialog the show
// runs windowed at 320 x 240. False when the user cancelled the dialog.
bool TakeOverSettings(const DemoSettings* settings, GLWindow& window) {
  if (settings == nullptr) {
    window.Width = 320;
    window.Height = 240;
    window.BitsPerPixel = 32;
    window.FullScreen = false;
    window.Refresh = 0;
    window.VSync = false;
    return true;
  }
  if (settings->Cancelled) return false;
  window.Width = settings->Width;
  window.Height = settings->Height;
  window.BitsPerPixel = settings->BitsPerPixel;
  window.FullScreen = !settings->Windowed;
  window.Refresh = settings->Refresh;
  window.VSync = settings->VSync;
  return true;
}

// One message per pass; a frame only when the window's queue is empty and the
// window can be seen; while minimised, sleep until something arrives.
void RunMessageLoop(GLWindow& window, const DemoHooks& hooks) {
  auto& windows = platform::Windows();
  platform::Message message;
  for (;;) {
    if (windows.PeekMessage(window.Wnd, message)) {
      if (message.message == platform::WM_QUIT) return;
      windows.DispatchMessage(message);
    } else if (!window.Visible) {
      windows.WaitMessage();
    } else {
      hooks.Update();
      hooks.Frame();
      windows.SwapBuffers(window.DC);
    }
  }
}

}  // namespace

std::int32_t RunGLWindow(const DemoSettings* settings, const DemoHooks& hooks) {
  KeyStates keys{};
  GLApplication app{kClassName};
  GLWindow window{};
  window.Keys = &keys;
  window.App = &app;
  window.Title = kTitle;
  if (!TakeOverSettings(settings, window)) return 0;
  keys.fill(false);

  if (!RegisterGLClass(app)) {
    ShowError("Error Registering Window Class!");
    return -1;
  }

  ProgramRunning = true;
  StartFullScreen = window.FullScreen;
  while (ProgramRunning) {
    window.FullScreen = StartFullScreen;
    if (!BuildGLWindow(window)) {
      ShowError("Error Creating OpenGL Window");
      ProgramRunning = false;
      continue;
    }
    try {
      if (hooks.Init(window, keys)) {
        RunMessageLoop(window, hooks);
      } else {
        RequestQuit(window);
      }
    } catch (...) {
      // An error the show does not handle (a missing resource) still ends the
      // program through the entry, but never with the desktop left in the
      // show's display mode or without a cursor.
      ReleaseGLWindow(window);
      platform::Windows().UnregisterWindowClass(app.ClassName);
      throw;
    }
    hooks.Shutdown();
    ReleaseGLWindow(window);
  }
  platform::Windows().UnregisterWindowClass(app.ClassName);
  return 0;
}

std::intptr_t GLWindowProc(platform::WindowHandle wnd, std::uint32_t message, std::uintptr_t wParam,
                           std::intptr_t lParam) {
  auto& windows = platform::Windows();
  if (message == platform::WM_CREATE) {
    windows.SetWindowUserData(wnd, reinterpret_cast<void*>(lParam));
    return 0;
  }
  auto* window = static_cast<GLWindow*>(windows.GetWindowUserData(wnd));
  if (window == nullptr) return windows.DefWindowProc(wnd, message, wParam, lParam);

  // Key codes are compared as signed 32-bit values: anything outside 0..255 is swallowed.
  const auto key = static_cast<std::int32_t>(wParam);
  switch (message) {
    case platform::WM_SIZE:
      if (wParam == platform::SIZE_MINIMIZED) {
        window->Visible = false;
        return 0;
      }
      if (wParam == platform::SIZE_RESTORED || wParam == platform::SIZE_MAXIMIZED) {
        window->Visible = true;
        ApplyViewport(static_cast<std::int32_t>(lParam & 0xFFFF),
                      static_cast<std::int32_t>((lParam >> 16) & 0xFFFF));
        return 0;
      }
      break;
    case platform::WM_CLOSE:
      // The window stays: the driver releases it when the loop has ended.
      RequestQuit(*window);
      return 0;
    case platform::WM_KEYDOWN:
    case platform::WM_KEYUP:
      if (key >= 0 && key <= 255) (*window->Keys)[key] = message == platform::WM_KEYDOWN;
      return 0;
    case platform::WM_SYSCOMMAND:
      if (wParam == platform::SC_SCREENSAVE || wParam == platform::SC_MONITORPOWER) return 0;
      break;
    case WM_MODETOGGLE:
      StartFullScreen = !StartFullScreen;
      windows.PostMessage(wnd, platform::WM_QUIT, 0, 0);
      return 0;
    default:
      break;
  }
  return windows.DefWindowProc(wnd, message, wParam, lParam);
}

// The quit goes to the window, not the thread, so that the window-filtered pump takes it.
void RequestQuit(GLWindow& window) {
  platform::Windows().PostMessage(window.Wnd, platform::WM_QUIT, 0, 0);
  ProgramRunning = false;
}

void RequestModeToggle(GLWindow& window) {
  platform::Windows().PostMessage(window.Wnd, WM_MODETOGGLE, 0, 0);
}

void DemoUpdate(GLWindow& window, const KeyStates& keys) {
  if (keys[platform::VK_ESCAPE]) RequestQuit(window);
  if (keys[platform::VK_F1]) RequestModeToggle(window);
}
