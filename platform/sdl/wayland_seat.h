#pragma once
// SDL 2.26's Wayland driver crashes while starting on a compositor that offers
// no seat (no keyboard or pointer at all, as a headless one does). Whether SDL
// is about to take that road, and whether the compositor has a seat, are
// asked here first, so the program can say so instead.

#include <optional>

namespace platform {

// True when SDL will use its Wayland driver: named in SDL_VIDEODRIVER, or left
// to choose with a Wayland display and no X display.
bool SdlWillUseWayland();

// Whether the compositor named by WAYLAND_DISPLAY offers a wl_seat; nothing
// when it cannot be reached (SDL then fails on its own, cleanly).
std::optional<bool> WaylandHasSeat();

}  // namespace platform
