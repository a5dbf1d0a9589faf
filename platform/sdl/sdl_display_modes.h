#pragma once
// Display modes as SDL lists them. SDL never refuses a mode (it silently picks
// another), so a mode counts as settable only when the display lists it exactly.

#include <SDL2/SDL_video.h>

#include <optional>

#include "platform/window_system.h"

namespace platform {

// 32 bits per pixel is SDL's 24-bit colour (RGB888 and kin, padded to 32).
bool BitsPerPixelMatch(std::int32_t requested, std::uint32_t sdlFormat);

// The mode as the framework counts it: 24-bit colour reads as 32 bits per pixel.
DisplayMode FromSdlMode(const SDL_DisplayMode& mode);

// The display's own entry for exactly this width, height, colour depth and
// refresh rate; nothing when it lists no such mode.
std::optional<SDL_DisplayMode> FindListedMode(int display, const DisplayMode& wanted);

}  // namespace platform
