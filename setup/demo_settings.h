#pragma once
#include <cstdint>

// The user's choices, handed from the setup dialog to the show.
struct DemoSettings {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Refresh = 0;
  std::int32_t BitsPerPixel = 0;
  bool VSync = false;
  bool Windowed = false;
  bool Cancelled = false;
};
