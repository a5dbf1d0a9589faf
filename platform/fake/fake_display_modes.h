#pragma once
// A display driver for tests: a scripted mode list and a set of modes its test
// accepts. Counts the tests so that a test can see what was asked.

#include <vector>

#include "platform/display_modes.h"

namespace platform {

struct FakeMode {
  std::uint32_t width, height, bitsPerPixel, refresh;
  bool operator==(const FakeMode&) const = default;
};

class FakeDisplayDriver final : public DisplayDriver {
 public:
  std::vector<FakeMode> listed;    // what EnumDisplaySettings gives, in order
  std::vector<FakeMode> accepted;  // what TestDisplayMode accepts
  bool acceptEverything = false;   // a driver that accepts any mode, even 42 x 37
  std::vector<FakeMode> tested;    // every mode TestDisplayMode was asked about

  bool EnumDisplaySettings(std::uint32_t index, DevMode& mode) override;
  bool TestDisplayMode(const DevMode& mode) override;
};

}  // namespace platform
