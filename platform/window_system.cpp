#include "platform/window_system.h"

#include "platform/sdl_window_system.h"

namespace platform {

namespace {
WindowSystem* installed = nullptr;
}  // namespace

WindowSystem& Windows() {
  if (installed != nullptr) return *installed;
  // Created on first use, so that SDL starts only when the show does (after the
  // setup dialog: SDL's signal handlers would swallow SIGTERM inside FLTK's loop).
  static SdlWindowSystem real;
  return real;
}

void SetWindowSystem(WindowSystem* system) { installed = system; }

}  // namespace platform
