/*
 * Answers the mode catalogue's questions from SDL's display 0. EnumDisplaySettings turns the
 * display's indexed modes into DevMode records, and TestDisplayMode accepts a mode only if the
 * display lists it. Both start video lazily, and Display() returns an installed driver or else a
 * static SDL one.
 */
#include "platform/sdl/sdl_display_driver.h"

#include <SDL2/SDL.h>

#include "platform/sdl/sdl_display_modes.h"
#include "platform/sdl/sdl_video_init.h"

namespace platform {

bool SdlDisplayDriver::EnsureVideo() {
  // A failed start leaves videoReady_ false, so every later call tries again. The hint must be set
  // before the video start to take effect.
  if (!videoReady_) {
    // SDL's own handlers would swallow SIGINT and SIGTERM while the dialog runs;
    // the program handles them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    videoReady_ = StartSdlVideo();
  }
  return videoReady_;
}

bool SdlDisplayDriver::EnumDisplaySettings(std::uint32_t index, DevMode& mode) {
  if (!EnsureVideo()) return false;
  const int count = SDL_GetNumDisplayModes(0);
  // A negative count (an SDL error) or an index past the end gives false; with 5 modes, index 5
  // fails.
  if (count < 0 || index >= static_cast<std::uint32_t>(count)) return false;
  SDL_DisplayMode sdlMode{};
  if (SDL_GetDisplayMode(0, static_cast<int>(index), &sdlMode) != 0) return false;
  const DisplayMode listed = FromSdlMode(sdlMode);
  mode.dmSize = 156;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode.dmPelsWidth = static_cast<std::uint32_t>(listed.width);
  mode.dmPelsHeight = static_cast<std::uint32_t>(listed.height);
  mode.dmBitsPerPel = static_cast<std::uint32_t>(listed.bitsPerPixel);
  mode.dmDisplayFrequency = static_cast<std::uint32_t>(listed.refresh);
  return true;
}

bool SdlDisplayDriver::TestDisplayMode(const DevMode& mode) {
  if (!EnsureVideo()) return false;
  const DisplayMode wanted{static_cast<std::int32_t>(mode.dmPelsWidth),
                           static_cast<std::int32_t>(mode.dmPelsHeight),
                           static_cast<std::int32_t>(mode.dmBitsPerPel),
                           static_cast<std::int32_t>(mode.dmDisplayFrequency)};
  // dmFields is not consulted, so all four values must match one listed mode. A request for 32
  // bits also matches a 24-bit SDL format.
  return FindListedMode(0, wanted).has_value();
}

namespace {
DisplayDriver* installedDriver = nullptr;
}  // namespace

DisplayDriver& Display() {
  static SdlDisplayDriver sdlDriver;
  // The static driver is built on the first call even when another driver is installed.
  // SetDisplayDriver(nullptr) falls back to it, and the installed driver is not owned here.
  return installedDriver != nullptr ? *installedDriver : sdlDriver;
}

void SetDisplayDriver(DisplayDriver* driver) { installedDriver = driver; }

}  // namespace platform
