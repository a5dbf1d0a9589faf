#include "platform/dialog_display.h"

namespace platform {

// Windows always has a desktop for the dialog.
bool OpenDialogDisplay() { return true; }

NoDialogDisplay::NoDialogDisplay() : std::runtime_error("no desktop to show the dialog on") {}

}  // namespace platform
