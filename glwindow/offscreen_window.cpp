#include "glwindow/offscreen_window.h"

#include "platform/clock.h"

OffscreenWindow::OffscreenWindow(int width, int height, int samples)
    : surface_(width, height, samples) {
  window_.Keys = &keys_;
  window_.Width = width;
  window_.Height = height;
  window_.BitsPerPixel = 32;
  window_.Visible = true;
  // As creation leaves it: a show's first frame compares the music with this.
  window_.LastTime = static_cast<double>(platform::TickCount());
  ApplyViewport(width, height);
}
