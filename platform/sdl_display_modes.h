#pragma once
// The display driver over SDL2's video subsystem.

#include <SDL.h>

#include "platform/display_modes.h"

namespace platform {

// SDL has no test switch and never refuses a mode: asked for one the display
// lacks, it quietly sets another. So a mode counts as settable exactly when it
// is one of the display's own modes, matched in size, depth and rate.
class SdlDisplayDriver final : public DisplayDriver {
 public:
  bool EnumDisplaySettings(std::uint32_t index, DevMode& mode) override;
  bool TestDisplayMode(const DevMode& mode) override;

 private:
  bool EnsureVideo();
  bool videoReady_ = false;
};

// Depth in the driver's terms: 32 for the 8-bit-per-channel formats kept in
// four bytes (as SDL reports a 24-bit X visual), otherwise SDL's bit count.
std::uint32_t BitsPerPixelOf(std::uint32_t sdlFormat);

}  // namespace platform
