#pragma once
// The display driver of the mode catalogue over SDL2's video subsystem.

#include "platform/display_modes.h"

namespace platform {

// SDL has no test switch and never refuses a mode: asked for one the display
// lacks, it quietly sets another. So a mode counts as settable exactly when it
// is one of the display's own modes, matched in size, depth and rate (the same
// rule the window system's switch applies).
class SdlDisplayDriver final : public DisplayDriver {
 public:
  bool EnumDisplaySettings(std::uint32_t index, DevMode& mode) override;
  bool TestDisplayMode(const DevMode& mode) override;

 private:
  bool EnsureVideo();
  bool videoReady_ = false;
};

}  // namespace platform
