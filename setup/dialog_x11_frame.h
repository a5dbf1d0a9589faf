#pragma once

class Fl_Window;

// Asks the window manager for a dialog frame: a caption with only the close
// box, no resizing, no minimise or maximise. FLTK's fixed size range alone
// still leaves the minimise box. Call once the window is shown.
void MakeFixedDialogFrame(Fl_Window& window);
