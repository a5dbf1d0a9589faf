/*
 * Lists and checks the modes of SDL's first display in the driver's DevMode terms, starting SDL's
 * video subsystem on the first query. TestDisplayMode walks the same enumeration until a mode
 * matches. Display() returns an installed driver if one was set, and otherwise a static SDL one.
 */
#include "platform/sdl_display_modes.h"

namespace platform {

bool SdlDisplayDriver::EnsureVideo() {
  if (!videoReady_) {
    // SDL's own handlers would swallow SIGINT and SIGTERM while the dialog runs;
    // the program handles them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A failed start leaves videoReady_ false, so the next query tries again.
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  return videoReady_;
}

std::uint32_t BitsPerPixelOf(std::uint32_t sdlFormat) {
  if (SDL_BYTESPERPIXEL(sdlFormat) == 4) return 32;
  return SDL_BITSPERPIXEL(sdlFormat);
}

bool SdlDisplayDriver::EnumDisplaySettings(std::uint32_t index, DevMode& mode) {
  if (!EnsureVideo()) return false;
  const int count = SDL_GetNumDisplayModes(0);
  // A negative count is SDL's error. An index at or past the count ends the caller's enumeration,
  // which TestDisplayMode's loop depends on to stop.
  if (count < 0 || index >= static_cast<std::uint32_t>(count)) return false;
  SDL_DisplayMode sdlMode{};
  if (SDL_GetDisplayMode(0, static_cast<int>(index), &sdlMode) != 0) return false;
  mode.dmSize = 156;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode.dmPelsWidth = static_cast<std::uint32_t>(sdlMode.w);
  mode.dmPelsHeight = static_cast<std::uint32_t>(sdlMode.h);
  mode.dmBitsPerPel = BitsPerPixelOf(sdlMode.format);
  mode.dmDisplayFrequency = static_cast<std::uint32_t>(sdlMode.refresh_rate);
  return true;
}

bool SdlDisplayDriver::TestDisplayMode(const DevMode& mode) {
  DevMode listed;
  for (std::uint32_t i = 0; EnumDisplaySettings(i, listed); ++i) {
    // Matching ignores every other field, so any mode with equal size, depth and rate counts as
    // settable.
    if (listed.dmPelsWidth == mode.dmPelsWidth && listed.dmPelsHeight == mode.dmPelsHeight &&
        listed.dmBitsPerPel == mode.dmBitsPerPel &&
        listed.dmDisplayFrequency == mode.dmDisplayFrequency) {
      return true;
    }
  }
  return false;
}

namespace {
DisplayDriver* installedDriver = nullptr;
}  // namespace

DisplayDriver& Display() {
  static SdlDisplayDriver sdlDriver;
  return installedDriver != nullptr ? *installedDriver : sdlDriver;
}

void SetDisplayDriver(DisplayDriver* driver) { installedDriver = driver; }

}  // namespace platform
