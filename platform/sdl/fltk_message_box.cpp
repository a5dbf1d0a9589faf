#include "platform/sdl/fltk_message_box.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <cstdio>

#include "platform/dialog_display.h"

namespace platform {

void ShowWarningBox(const char* text, const char* caption) {
  // Without an X display (a Wayland session without XWayland) the warning can
  // only be told on the terminal.
  if (!OpenDialogDisplay()) {
    std::fprintf(stderr, "vostrel: %s: %s\n", caption, text);
    return;
  }
  fl_message_title(caption);
  // fl_alert labels its one button with fl_close; it draws the exclamation icon
  // and blocks until the button is pressed.
  fl_close = "OK";
  fl_alert("%s", text);
  // Nothing runs FLTK's loop after the box is gone: send the request that hides
  // it now, or the box would stay on screen over the show.
  Fl::check();
}

}  // namespace platform
