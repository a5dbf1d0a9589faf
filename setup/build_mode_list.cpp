// The dialog's side of the display-mode catalogue: list it and preselect.
#include "setup/demo_setup_dia.h"
#include "setup/dialog_model.h"
#include "setup/display_mode_catalogue.h"

void TBrasmoDemoSetup::BuildModeList() {
  cbResolution->clear();
  ExtendModeCatalogue();
  // The labels hold only digits, letters, blanks and a comma, none of which
  // the menu's add() takes as markup.
  for (int i = 0; i < DisplayModeCount; ++i) cbResolution->add(LabelOf(DisplayModes[i]).c_str());
  if (const int preselected = setup::PreselectedMode(Settings); preselected >= 0) {
    cbResolution->value(preselected);
  }
}
