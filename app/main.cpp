// Vostrel: opens the show's window directly (windowed, 320 x 240) until the
// setup dialog exists to ask for a display mode.

#include "app/window_hooks.h"
#include "glwindow/gl_window.h"

int main() { return RunGLWindow(nullptr, WindowHooks()) == 0 ? 0 : 1; }
