/*
 * Serves a scripted mode list by index and answers mode tests from an accepted set, recording
 * every asked mode in order so a test can see what was tried.
 */
#include "platform/fake/fake_display_modes.h"

#include <algorithm>

namespace platform {

bool FakeDisplayDriver::EnumDisplaySettings(std::uint32_t index, DevMode& mode) {
  if (index >= listed.size()) return false;
  const FakeMode& m = listed[index];
  mode.dmSize = 156;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode.dmPelsWidth = m.width;
  mode.dmPelsHeight = m.height;
  mode.dmBitsPerPel = m.bitsPerPixel;
  mode.dmDisplayFrequency = m.refresh;
  return true;
}

bool FakeDisplayDriver::TestDisplayMode(const DevMode& mode) {
  const FakeMode asked{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel,
                       mode.dmDisplayFrequency};
  tested.push_back(asked);
  // FakeMode equality compares all four fields, so a mode differing from an accepted one only in
  // refresh is refused.
  return acceptEverything || std::ranges::find(accepted, asked) != accepted.end();
}

}  // namespace platform
