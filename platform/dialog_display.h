#pragma once
// The setup dialog and the message boxes are FLTK 1.3 windows, which only an X
// server can show; under Wayland that is XWayland. FLTK itself ends the process
// with "Can't open display" when there is none, so the connection is opened
// here first, where its absence can be reported.

#include <stdexcept>

namespace platform {

// Opens FLTK's connection to the X display (once). False when there is none.
bool OpenDialogDisplay();

// No X display for the dialog: the text says what to do about it.
class NoDialogDisplay : public std::runtime_error {
 public:
  NoDialogDisplay();
};

}  // namespace platform
