// The window procedure, the requests that end a message loop, and the key hook.

#include "glwindow/gl_window.h"
#include "glwindow/show_driver.h"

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
      if (key < 0 || key > 255) return 0;
      (*window->Keys)[key] = message == platform::WM_KEYDOWN;
      // A press stays seen until a frame has looked, even if released first.
      if (message == platform::WM_KEYDOWN) window->KeysPressed[key] = true;
      return 0;
    case platform::WM_SYSCOMMAND:
      if (wParam == platform::SC_SCREENSAVE || wParam == platform::SC_MONITORPOWER) return 0;
      break;
    default:
      break;
  }
  return windows.DefWindowProc(wnd, message, wParam, lParam);
}

void RequestQuit(GLWindow& window) {
  if (window.Driver != nullptr) {
    window.Driver->EndProgram();
  } else {
    platform::Windows().PostMessage(window.Wnd, platform::WM_QUIT, 0, 0);
  }
}

void DemoUpdate(GLWindow& window, const KeyStates& keys) {
  const auto down = [&](std::uintptr_t key) { return keys[key] || window.KeysPressed[key]; };
  if (down(platform::VK_ESCAPE)) RequestQuit(window);
  if (down(platform::VK_F1) && window.Driver != nullptr) window.Driver->ToggleFullScreen();
}
