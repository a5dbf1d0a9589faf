#pragma once

namespace platform {

// A modal warning box with no owner window, the given caption and one "OK"
// button, drawn by FLTK (SDL's own box needs the X core fonts and looks crude).
void ShowWarningBox(const char* text, const char* caption);

}  // namespace platform
