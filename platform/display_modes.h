#pragma once
// The display driver as the mode catalogue asks it: list the modes it knows, and
// test a mode without switching to it. One real implementation over SDL2
// (sdl_display_modes.cpp) and a fake for tests (fake/fake_display_modes.h).

#include <cstdint>

namespace platform {

// The fields of the driver's mode record that the catalogue sets or reads.
inline constexpr std::uint32_t DM_BITSPERPEL = 0x00040000;
inline constexpr std::uint32_t DM_PELSWIDTH = 0x00080000;
inline constexpr std::uint32_t DM_PELSHEIGHT = 0x00100000;
inline constexpr std::uint32_t DM_DISPLAYFREQUENCY = 0x00400000;

struct DevMode {
  std::uint16_t dmSize = 156;
  std::uint32_t dmFields = 0;
  std::uint32_t dmBitsPerPel = 0;
  std::uint32_t dmPelsWidth = 0;
  std::uint32_t dmPelsHeight = 0;
  std::uint32_t dmDisplayFrequency = 0;
};

class DisplayDriver {
 public:
  virtual ~DisplayDriver() = default;

  // Fills `mode` with the driver's mode number `index` (0, 1, 2, ...); false
  // past the last one.
  virtual bool EnumDisplaySettings(std::uint32_t index, DevMode& mode) = 0;

  // Whether the display could be set to `mode` as a fullscreen mode; nothing
  // is switched.
  virtual bool TestDisplayMode(const DevMode& mode) = 0;
};

// The process-wide display driver: the SDL one unless a test installed another.
DisplayDriver& Display();
void SetDisplayDriver(DisplayDriver* driver);  // nullptr restores the real one

}  // namespace platform
