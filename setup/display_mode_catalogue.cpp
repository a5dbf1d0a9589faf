/*
 * Builds the display-mode catalogue in fixed global storage. TryAddMode filters a candidate
 * record, asks the driver to test it and appends a labelled entry. ExtendModeCatalogue first feeds
 * it every mode the driver enumerates. Then, unless the driver accepts a probe mode no display
 * offers, it feeds in a fixed table of low resolutions at several rates. DisplayModes and
 * DisplayModeCount are shared with the rest of the setup code, and here the count only grows.
 */
#include "setup/display_mode_catalogue.h"

#include <algorithm>
#include <cstdio>

std::array<DisplayModeEntry, MaxDisplayModes> DisplayModes{};
std::int32_t DisplayModeCount = 0;

namespace {

constexpr std::uint16_t kDepths[5] = {8, 15, 16, 24, 32};

constexpr std::array<FallbackResolution, 60> MakeFallbackResolutions() {
  constexpr std::uint16_t sizes[12][2] = {{320, 200}, {320, 240}, {320, 350}, {320, 400},
                                          {320, 480}, {360, 200}, {360, 240}, {360, 350},
                                          {360, 400}, {360, 480}, {400, 300}, {512, 384}};
  std::array<FallbackResolution, 60> rows{};
  // Row r takes size r / 5 and depth r % 5, so rows 0 to 4 are 320 x 200 at 8, 15, 16, 24 and 32
  // bpp, and row 5 starts 320 x 240.
  for (int r = 0; r < 60; ++r) rows[r] = {sizes[r / 5][0], sizes[r / 5][1], kDepths[r % 5]};
  return rows;
}

constexpr std::uint32_t kFourFields = platform::DM_BITSPERPEL | platform::DM_PELSWIDTH |
                                      platform::DM_PELSHEIGHT | platform::DM_DISPLAYFREQUENCY;
static_assert(kFourFields == 0x5C0000);

// No display offers 42 x 37: a driver whose test accepts it cannot refuse
// anything, so its test says nothing about the fixed table's modes.
constexpr std::uint32_t kProbeWidth = 42, kProbeHeight = 37, kProbeDepth = 8, kProbeRate = 50;

bool Full() { return DisplayModeCount >= MaxDisplayModes; }

}  // namespace

const std::array<FallbackResolution, 60> FallbackResolutions = MakeFallbackResolutions();

void TryAddMode(platform::DevMode& mode) {
  const auto same = [&](const DisplayModeEntry& e) {
    return e.Width == mode.dmPelsWidth && e.Height == mode.dmPelsHeight &&
           e.BitsPerPixel == mode.dmBitsPerPel && e.Refresh == mode.dmDisplayFrequency;
  };
  // Duplicates are rejected before the driver is asked, so a mode that was enumerated and is also
  // in the fixed table is tested only once.
  if (std::any_of(DisplayModes.begin(), DisplayModes.begin() + DisplayModeCount, same)) return;
  if (mode.dmBitsPerPel < 8 || mode.dmDisplayFrequency < 50) return;
  // The passes stop at a full catalogue; this keeps a stray call from writing
  // past the array.
  if (Full()) return;
  if (!platform::Display().TestDisplayMode(mode)) return;

  DisplayModeEntry& entry = DisplayModes[DisplayModeCount];
  entry.Width = static_cast<std::uint16_t>(mode.dmPelsWidth);
  entry.Height = static_cast<std::uint16_t>(mode.dmPelsHeight);
  entry.BitsPerPixel = static_cast<std::uint16_t>(mode.dmBitsPerPel);
  entry.Refresh = static_cast<std::uint16_t>(mode.dmDisplayFrequency);
  char text[64];
  const int length =
      std::snprintf(text, sizeof text, "%d x %d x %d Hz, %d bpp", static_cast<int>(mode.dmPelsWidth),
                    static_cast<int>(mode.dmPelsHeight), static_cast<int>(mode.dmDisplayFrequency),
                    static_cast<int>(mode.dmBitsPerPel));
  // snprintf returns the untruncated length, or a negative value on error; clamping to 0..40 keeps
  // the copy within both the 64-byte buffer and the 40-character label.
  entry.LabelLength = static_cast<std::uint8_t>(std::clamp(length, 0, 40));
  std::copy_n(text, entry.LabelLength, entry.Label);
  ++DisplayModeCount;
}

void ExtendModeCatalogue() {
  platform::DisplayDriver& display = platform::Display();
  // One record for every pass, as the driver left it: the probe and the fixed
  // table overwrite only the fields they need.
  platform::DevMode mode;

  for (std::uint32_t i = 0; display.EnumDisplaySettings(i, mode); ++i) {
    TryAddMode(mode);
    if (Full()) break;
  }

  mode.dmBitsPerPel = kProbeDepth;
  mode.dmPelsWidth = kProbeWidth;
  mode.dmPelsHeight = kProbeHeight;
  mode.dmDisplayFrequency = kProbeRate;
  mode.dmFields = kFourFields;
  // An accepted probe ends the build here, leaving only the enumerated modes in the catalogue.
  if (display.TestDisplayMode(mode)) return;

  for (const FallbackResolution& row : FallbackResolutions) {
    mode.dmSize = 156;
    mode.dmFields = kFourFields;
    mode.dmPelsWidth = row.Width;
    mode.dmPelsHeight = row.Height;
    mode.dmBitsPerPel = row.BitsPerPixel;
    for (std::uint32_t rate : FallbackRefreshRates) {
      // Checked before each rate, so a catalogue that fills mid-row stops at once instead of
      // trying the row's remaining rates.
      if (Full()) return;
      mode.dmDisplayFrequency = rate;
      TryAddMode(mode);
    }
  }
}
