#include "platform/dialog_display.h"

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

NoDialogDisplay::NoDialogDisplay() : std::runtime_error(NoDisplayText()) {}

}  // namespace platform
