/*
 * Turns one SDL window or keyboard event into a framework Message and returns false when the event
 * maps to none. The caller supplies the window's flags and drawable size, so nothing here queries
 * SDL.
 */
#include "platform/sdl/sdl_events.h"

#include <SDL2/SDL_video.h>

#include "platform/sdl/sdl_keys.h"

namespace platform {

std::intptr_t PackClientSize(std::int32_t width, std::int32_t height) {
  const auto low = static_cast<std::uint32_t>(width) & 0xFFFFu;
  const auto high = static_cast<std::uint32_t>(height) & 0xFFFFu;
  // For example, 800 x 600 packs to 0x02580320. Each side is cut to 16 bits, so a width of 70000
  // reads back as 4464.
  return static_cast<std::intptr_t>(low | (high << 16));
}

bool TranslateWindowEvent(const SDL_WindowEvent& event, std::uint32_t windowFlags,
                          std::int32_t drawableWidth, std::int32_t drawableHeight, Message& out) {
  // Restored and resized events report maximised while the window's flag is still set, for example
  // when a maximised window is un-minimised.
  const std::uintptr_t shownKind =
      (windowFlags & SDL_WINDOW_MAXIMIZED) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
  // Cleared first so that messages without parameters, such as WM_CLOSE and the minimising
  // WM_SIZE, carry zeros.
  out.wParam = 0;
  out.lParam = 0;
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      out.message = WM_SIZE;
      out.wParam = SIZE_MINIMIZED;
      return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
      out.message = WM_SIZE;
      out.wParam = SIZE_MAXIMIZED;
      out.lParam = PackClientSize(drawableWidth, drawableHeight);
      return true;
    case SDL_WINDOWEVENT_RESTORED:
      out.message = WM_SIZE;
      out.wParam = shownKind;
      out.lParam = PackClientSize(drawableWidth, drawableHeight);
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // A minimised window keeps its size; only its visibility matters then.
      if ((windowFlags & SDL_WINDOW_MINIMIZED) != 0) return false;
      out.message = WM_SIZE;
      out.wParam = shownKind;
      out.lParam = PackClientSize(drawableWidth, drawableHeight);
      return true;
    case SDL_WINDOWEVENT_CLOSE:
      out.message = WM_CLOSE;
      return true;
    default:
      return false;
  }
}

bool TranslateKeyEvent(const SDL_KeyboardEvent& event, Message& out) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
  out.message = event.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP;
  out.wParam = VirtualKeyFromSdl(event.keysym);
  // lParam is always zero here, so no repeat count or scan code is passed on.
  out.lParam = 0;
  return true;
}

}  // namespace platform
