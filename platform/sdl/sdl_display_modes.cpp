/*
 * Converts between SDL's display modes and the framework's DisplayMode, treating SDL's 24-bit
 * formats as 32 bits per pixel in both directions. It also searches a display's list for an exact
 * match.
 */
#include "platform/sdl/sdl_display_modes.h"

#include <SDL2/SDL_pixels.h>

namespace platform {

bool BitsPerPixelMatch(std::int32_t requested, std::uint32_t sdlFormat) {
  const auto bits = static_cast<std::int32_t>(SDL_BITSPERPIXEL(sdlFormat));
  // This keeps the round trip consistent: a mode that FromSdlMode reported as 32 bits matches
  // again when it is asked for.
  if (requested == 32) return bits == 24 || bits == 32;
  return bits == requested;
}

DisplayMode FromSdlMode(const SDL_DisplayMode& mode) {
  const auto bits = static_cast<std::int32_t>(SDL_BITSPERPIXEL(mode.format));
  return DisplayMode{mode.w, mode.h, bits == 24 ? 32 : bits, mode.refresh_rate};
}

std::optional<SDL_DisplayMode> FindListedMode(int display, const DisplayMode& wanted) {
  const int count = SDL_GetNumDisplayModes(display);
  // A negative count (an SDL error) skips the loop and gives nothing. The first matching entry
  // wins.
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    // Some drivers (offscreen) list a placeholder 0 x 0 mode: never a real one.
    if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
    if (mode.w == wanted.width && mode.h == wanted.height && mode.refresh_rate == wanted.refresh &&
        BitsPerPixelMatch(wanted.bitsPerPixel, mode.format)) {
      return mode;
    }
  }
  return std::nullopt;
}

}  // namespace platform
