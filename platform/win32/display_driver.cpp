// The mode catalogue's two questions, put to the display driver as they are.

#include "platform/display_modes.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

// Copies only the five fields the catalogue keeps into a zeroed record, with dmSize taken from the
// system's own structure; every other field stays zero.
DEVMODEA ToDevMode(const DevMode& mode) {
  DEVMODEA record{};
  record.dmSize = sizeof record;
  record.dmFields = mode.dmFields;
  record.dmBitsPerPel = mode.dmBitsPerPel;
  record.dmPelsWidth = mode.dmPelsWidth;
  record.dmPelsHeight = mode.dmPelsHeight;
  record.dmDisplayFrequency = mode.dmDisplayFrequency;
  return record;
}

class Win32DisplayDriver final : public DisplayDriver {
 public:
  // Asks about the current display (null device name). On a false answer `mode` is left as it was,
  // and that answer is what ends the caller's walk through the indexes.
  bool EnumDisplaySettings(std::uint32_t index, DevMode& mode) override {
    DEVMODEA record{};
    record.dmSize = sizeof record;
    if (!EnumDisplaySettingsA(nullptr, index, &record)) return false;
    mode.dmSize = record.dmSize;
    mode.dmFields = record.dmFields;
    mode.dmBitsPerPel = record.dmBitsPerPel;
    mode.dmPelsWidth = record.dmPelsWidth;
    mode.dmPelsHeight = record.dmPelsHeight;
    mode.dmDisplayFrequency = record.dmDisplayFrequency;
    return true;
  }

  // CDS_TEST only asks whether the mode would be accepted; the screen stays as it is.
  bool TestDisplayMode(const DevMode& mode) override {
    DEVMODEA record = ToDevMode(mode);
    return ChangeDisplaySettingsA(&record, CDS_TEST | CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
  }
};

// When set, this driver answers in place of the real one; setting null brings the real one back.
DisplayDriver* installed = nullptr;

}  // namespace

DisplayDriver& Display() {
  static Win32DisplayDriver real;
  return installed ? *installed : real;
}

void SetDisplayDriver(DisplayDriver* driver) { installed = driver; }

}  // namespace platform
