#pragma once
// The show's state: everything the show remembers between frames, in one
// object. DemoInit and DemoFrame write it, the scenes read it, and DemoReset
// puts it back as it is at program start.

#include <array>
#include <limits>
#include <memory>

#include "anim/punkt_rita_ani.h"
#include "platform/audio.h"

struct DemoState {
  // Show time in ms: 0 at program start, advanced only by DemoFrame.
  double DemoClock = 0.0;

  // Window height / 600: scenes set line widths as multiples of it.
  double LineWidthBase = 1.0;

  // The twelve animation slots, in load order:
  // 0 ANIMS_FARLITET, 1 ANIMS_GETEN, 2 ANIMS_BRASMOLOGO, 3 ANIMS_NAKENTJEJ, 4 ANIMS_KATT,
  // 5 ANIMS_BLOMMA, 6 ANIMS_BAA, 7 ANIMS_VOSTREL, 8 ANIMS_ADEMOBY, 9 ANIMS_CREDITS,
  // 10 ANIMS_GREETS, 11 ANIMS_BRASMO.
  std::array<std::unique_ptr<PunktRitaAni>, 12> Anims;

  // Made once per process (see DemoInit); 0 before.
  platform::AudioStream MusicChannel = 0;
  platform::AudioStream BaaChannel = 0;

  // The music time of the last frame drawn, in ms; NaN before the first frame.
  // A window made by a fullscreen toggle takes up the clock from here.
  double LastFrameMusicMs = std::numeric_limits<double>::quiet_NaN();
};

extern DemoState Demo;
