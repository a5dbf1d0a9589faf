#include "platform/window_system.h"

#include "platform/sdl/sdl_window_system.h"

namespace platform {

namespace {
WindowSystem* installed = nullptr;
}  // namespace

WindowSystem& Windows() {
  if (installed != nullptr) return *installed;
  // Created on first use, so that SDL starts only when the show does (after the
  // setup dialog: SDL's signal handlers would swallow SIGTERM inside FLTK's loop).
  // Never destroyed: an orderly run has released every window before main
  // returns, and when Xlib exits on a lost X server, tearing SDL down on the
  // dead connection would hang the process instead of ending it.
  static SdlWindowSystem* real = new SdlWindowSystem;
  return *real;
}

void SetWindowSystem(WindowSystem* system) { installed = system; }

}  // namespace platform
