#include "platform/dialog_display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>
#include <string>

namespace platform {

namespace {

std::string NoDisplayText() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string text = "The setup dialog needs an X display, and ";
  text += display != nullptr && *display != '\0'
              ? std::string("display \"") + display + "\" cannot be opened."
              : std::string("DISPLAY is not set.");
  if (wayland != nullptr && *wayland != '\0') {
    text +=
        " Under Wayland the dialog runs through XWayland: start the session's XWayland"
        " (for weston: --xwayland) and set DISPLAY.";
  }
  return text;
}

}  // namespace

bool OpenDialogDisplay() {
  if (fl_display != nullptr) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  fl_open_display(display);
  return true;
}

void DismissDialogWindows() {
  // An open drop-down runs a loop of its own that only a key or a click ends;
  // it owns the grab, and Escape there closes it without picking anything.
  if (Fl_Window* dropDown = Fl::grab(); dropDown != nullptr) {
    Fl::e_keysym = FL_Escape;
    dropDown->handle(FL_KEYBOARD);
  }
  // Bounded: a window that refused to hide must not hang the way out.
  for (int left = 64; left > 0 && Fl::first_window() != nullptr; --left) Fl::first_window()->hide();
  FlushDialogDisplay();
}

void FlushDialogDisplay() {
  if (fl_display != nullptr) XSync(fl_display, False);
}

NoDialogDisplay::NoDialogDisplay() : std::runtime_error(NoDisplayText()) {}

}  // namespace platform
