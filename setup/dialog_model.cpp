/*
 * Provides the dialog's starting settings, finds which catalogue entry to preselect, and turns the
 * controls' state into the settings the show starts with; PreselectedMode and StartedSettings both
 * index the shared display-mode catalogue.
 */
#include "setup/dialog_model.h"

#include "setup/display_mode_catalogue.h"

namespace setup {

DemoSettings PresetSettings() {
  DemoSettings settings;
  settings.Width = 1024;
  settings.Height = 768;
  settings.BitsPerPixel = 32;
  settings.Refresh = 60;
  settings.Cancelled = true;
  return settings;
}

int PreselectedMode(const DemoSettings& settings) {
  if (DisplayModeCount <= 0) return -1;
  int preselected = 0;
  // The loop does not stop at a match, so a later equal entry wins over an earlier one; with no
  // match at all, index 0 stays.
  for (int i = 0; i < DisplayModeCount; ++i) {
    const DisplayModeEntry& entry = DisplayModes[i];
    if (entry.Width == settings.Width && entry.Height == settings.Height &&
        entry.BitsPerPixel == settings.BitsPerPixel && entry.Refresh == settings.Refresh) {
      preselected = i;
    }
  }
  return preselected;
}

DemoSettings StartedSettings(DemoSettings settings, const SetupControls& controls) {
  // With an empty catalogue nothing is selected: the show starts with the presets.
  if (controls.SelectedMode >= 0 && controls.SelectedMode < DisplayModeCount) {
    const DisplayModeEntry& entry = DisplayModes[controls.SelectedMode];
    settings.Width = entry.Width;
    settings.Height = entry.Height;
    settings.BitsPerPixel = entry.BitsPerPixel;
    settings.Refresh = entry.Refresh;
  }
  settings.VSync = controls.VerticalSync;
  settings.Windowed = controls.Windowed;
  // The presets start out cancelled, and only this path clears the flag.
  settings.Cancelled = false;
  return settings;
}

}  // namespace setup
