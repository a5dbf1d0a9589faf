// Vostrel: opens the show's window directly (windowed, 320 x 240) until the
// setup dialog exists to ask for a display mode.

#include "app/window_hooks.h"
#include "glwindow/gl_window.h"

// The driver has already shown any failure in a message box; the process ends
// with 0 whatever it returned.
int main() {
  RunGLWindow(nullptr, WindowHooks());
  return 0;
}
