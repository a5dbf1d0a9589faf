#pragma once
// The setup dialog and the message boxes are FLTK 1.3 windows, which only an X
// server can show; under Wayland that is XWayland. FLTK itself ends the process
// with "Can't open display" when there is none, so the connection is opened
// here first, where its absence can be reported.

#include <stdexcept>

namespace platform {

// Opens FLTK's connection to the X display (once). False when there is none.
bool OpenDialogDisplay();

// Dismisses an open drop-down and hides every dialog window and message box,
// so that whichever toolkit loop is running (the dialog's, a drop-down's, a
// box's) returns at its next pass. For a quit request from outside the loop.
void DismissDialogWindows();

// Makes the server carry out every hide so far: FLTK only queues the requests,
// and nothing runs its loop once the show starts, so a closed dialog would
// stay mapped behind the show.
void FlushDialogDisplay();

// No X display for the dialog: the text says what to do about it.
class NoDialogDisplay : public std::runtime_error {
 public:
  NoDialogDisplay();
};

}  // namespace platform
