/*
 * Answers two questions before SDL starts. The first is whether SDL will pick its Wayland driver,
 * judged from environment variables alone. The second is whether the compositor offers a wl_seat,
 * found by connecting, listing the registry's globals in one roundtrip and disconnecting.
 */
#include "platform/sdl/wayland_seat.h"

#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// An unset variable and an empty one both count as not set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  // data points at WaylandHasSeat's local flag, so one or more seats leave it true.
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};

}  // namespace

bool SdlWillUseWayland() {
  if (Set("SDL_VIDEODRIVER")) return std::strcmp(std::getenv("SDL_VIDEODRIVER"), "wayland") == 0;
  return Set("WAYLAND_DISPLAY") && !Set("DISPLAY");
}

std::optional<bool> WaylandHasSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  // The roundtrip returns once the server has sent the globals, so the flag is final here. A
  // negative result means the connection failed.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return seat;
}

}  // namespace platform
