#include "platform/sdl/sdl_video_init.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/wayland_seat.h"

namespace platform {

bool StartSdlVideo() {
  // Under Wayland, SDL 2.26 with libdecor 0.1 crashes in its event pump as soon
  // as a window is made after another was destroyed, which is what the F1
  // toggle does. Without libdecor a window has only the decorations the
  // compositor draws itself (none on weston or GNOME). The environment
  // variable SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR still overrides this.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
  // A fullscreen show stays fullscreen (and in its mode) when another window
  // takes the focus; SDL would minimise it and give the desktop its mode back.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SdlWillUseWayland() && WaylandHasSeat() == false) {
    static bool told = false;
    if (!told) {
      std::fprintf(stderr,
                   "vostrel: the Wayland compositor has no keyboard or pointer (no seat), and SDL "
                   "cannot run there; with XWayland, leave SDL_VIDEODRIVER unset to use it\n");
      told = true;
    }
    return false;
  }
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool DisplayModesAreEmulated() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) return true;
  const char* output = SDL_GetDisplayName(0);  // XWayland names its outputs so
  return output != nullptr && std::strncmp(output, "XWAYLAND", 8) == 0;
}

}  // namespace platform
