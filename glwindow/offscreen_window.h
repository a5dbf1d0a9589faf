#pragma once
// The show's window without a window system: a hidden GL surface of a fixed
// size and the window record BuildGLWindow would leave for a visible window of
// that size, for rendering offline and for the benchmarks.

#include "glwindow/gl_window.h"
#include "platform/sdl/offscreen_gl.h"

class OffscreenWindow {
 public:
  // The surface's context is current and its projection set. `samples` above
  // 0 multisamples the surface. Throws platform::OffscreenGLError.
  OffscreenWindow(int width, int height, int samples = 0);
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  GLWindow& Window() { return window_; }
  KeyStates& Keys() { return keys_; }
  platform::OffscreenGL& Surface() { return surface_; }
  const platform::OffscreenGL& Surface() const { return surface_; }

 private:
  platform::OffscreenGL surface_;
  KeyStates keys_{};
  GLWindow window_{};
};
