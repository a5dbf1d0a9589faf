// The dialog's side of the display-mode catalogue: list it and preselect.
#include "setup/demo_setup_dia.h"
#include "setup/display_mode_catalogue.h"

void TBrasmoDemoSetup::BuildModeList() {
  cbResolution->clear();
  int preselected = 0;
  ExtendModeCatalogue();
  for (int i = 0; i < DisplayModeCount; ++i) {
    const DisplayModeEntry& entry = DisplayModes[i];
    if (entry.Width == Settings.Width && entry.Height == Settings.Height &&
        entry.BitsPerPixel == Settings.BitsPerPixel && entry.Refresh == Settings.Refresh) {
      preselected = i;
    }
    // The labels hold only digits, letters, blanks and a comma, none of which
    // the menu's add() takes as markup.
    cbResolution->add(LabelOf(entry).c_str());
  }
  if (DisplayModeCount > 0) cbResolution->value(preselected);
}
