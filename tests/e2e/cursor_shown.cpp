// Prints "shown" when the X pointer currently shows a cursor with any visible
// pixel, "hidden" when its image is fully transparent (a program hid it).
// Exit code 2 when the display or the XFIXES extension is missing.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  int eventBase = 0, errorBase = 0;
  if (!XFixesQueryExtension(display, &eventBase, &errorBase)) return 2;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return 2;
  bool visible = false;
  // Pixels are ARGB in unsigned longs, whatever their width.
  for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i) {
    if ((image->pixels[i] >> 24 & 0xFF) != 0) visible = true;
  }
  std::puts(visible ? "shown" : "hidden");
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
