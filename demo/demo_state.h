#pragma once
// The show's global state: written by DemoInit and DemoFrame, read by the scenes.

#include <array>
#include <memory>

#include "anim/punkt_rita_ani.h"
#include "platform/audio.h"

struct GLWindow;

// Show time in ms: 0 at program start, advanced only by DemoFrame, never reset.
extern double DemoClock;

// Window height / 600: scenes set line widths as multiples of it.
extern double LineWidthBase;

// The twelve animation slots, in load order:
// 0 ANIMS_FARLITET, 1 ANIMS_GETEN, 2 ANIMS_BRASMOLOGO, 3 ANIMS_NAKENTJEJ, 4 ANIMS_KATT,
// 5 ANIMS_BLOMMA, 6 ANIMS_BAA, 7 ANIMS_VOSTREL, 8 ANIMS_ADEMOBY, 9 ANIMS_CREDITS,
// 10 ANIMS_GREETS, 11 ANIMS_BRASMO.
extern std::array<std::unique_ptr<PunktRitaAni>, 12> Anims;

extern platform::AudioStream MusicChannel;
extern platform::AudioStream BaaChannel;
