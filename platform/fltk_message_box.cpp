#include "platform/fltk_message_box.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

namespace platform {

void ShowWarningBox(const char* text, const char* caption) {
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
