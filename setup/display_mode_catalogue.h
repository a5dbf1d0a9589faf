#pragma once
// The catalogue of display modes the setup dialog offers: every mode the
// display driver lists, and, when the driver's test can refuse a mode, a fixed
// table of low resolutions at five rates; each only if the driver's test
// accepts it. Built on the GUI thread when the dialog is shown; only appended.

#include <array>
#include <cstdint>
#include <string>

#include "platform/display_modes.h"

struct DisplayModeEntry {
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint16_t BitsPerPixel;
  std::uint16_t Refresh;
  // A short string: the length byte, then up to 40 characters (not terminated).
  std::uint8_t LabelLength;
  char Label[40];
};

inline constexpr std::int32_t MaxDisplayModes = 500;

extern std::array<DisplayModeEntry, MaxDisplayModes> DisplayModes;
extern std::int32_t DisplayModeCount;

struct FallbackResolution {
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint16_t BitsPerPixel;
};

// Twelve resolutions, each at 8, 15, 16, 24 and 32 bits per pixel.
extern const std::array<FallbackResolution, 60> FallbackResolutions;

// The rates each row of the fixed table is tried at, in this order.
inline constexpr std::array<std::uint32_t, 5> FallbackRefreshRates = {50, 60, 70, 75, 80};

// Appends the candidate when it is new, at least 8 bpp and 50 Hz, and the
// driver's test accepts it; drops it silently otherwise.
void TryAddMode(platform::DevMode& mode);

// Steps 2 to 4 of the dialog's BuildModeList: the enumeration pass, the
// 42 x 37 probe and, when the probe is refused, the fixed-table pass.
void ExtendModeCatalogue();

// The entry's label as text.
inline std::string LabelOf(const DisplayModeEntry& entry) {
  return std::string(entry.Label, entry.LabelLength);
}
