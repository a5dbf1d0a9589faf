// Start-up of the show on a freshly created window: GL state, swap interval,
// line width, the twelve animations and the audio.
#include <array>
#include <cmath>
#include <memory>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/audio.h"
#include "platform/gl_api.h"
#include "platform/resources.h"
#include "platform/window_system.h"

namespace {

// Slot order matters: the scenes address the animations by slot number.
constexpr std::array<const char*, 12> kAnimResources = {
    "ANIMS_FARLITET", "ANIMS_GETEN",   "ANIMS_BRASMOLOGO", "ANIMS_NAKENTJEJ",
    "ANIMS_KATT",     "ANIMS_BLOMMA",  "ANIMS_BAA",        "ANIMS_VOSTREL",
    "ANIMS_ADEMOBY",  "ANIMS_CREDITS", "ANIMS_GREETS",     "ANIMS_BRASMO",
};

constexpr int kAudioRate = 44100;
constexpr int kDefaultDevice = -1;
constexpr int kBaaVolume = 60;

// The streams are made once per process. A fullscreen toggle runs DemoInit again
// on the new window, and a second music stream would play over the first one,
// out of step; the clock follows MusicChannel, which simply keeps playing.
void StartAudio() {
  platform::AudioSystem& audio = platform::Audio();
  audio.Init(kDefaultDevice, kAudioRate);
  MusicChannel = audio.CreateStream(platform::FindResource("MP3_MUSIK"));
  BaaChannel = audio.CreateStream(platform::FindResource("WAV_BAA"));
  audio.SetVolume(BaaChannel, kBaaVolume);
  audio.Play(MusicChannel, false);
}

}  // namespace

bool DemoInit(GLWindow& window, KeyStates& keys) {
  DemoWindow = &window;
  DemoKeys = &keys;

  // Blended lines on black and no depth test: the draw order decides what is on top.
  gl::ClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  gl::ClearDepth(1.0);
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl::Enable(GL_BLEND);
  gl::ShadeModel(GL_SMOOTH);
  gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  // Without control over the swap interval it stays as the driver left it.
  platform::WindowSystem& windows = platform::Windows();
  if (windows.HasSwapInterval()) windows.SetSwapInterval(window.VSync ? 1 : 0);

  LineWidthBase = window.Height / 600.0;

  // Fresh animations on every window: their jitter countdowns start from 0, so
  // the large negative delta of the first frame after a toggle cannot stall them.
  for (std::size_t slot = 0; slot < kAnimResources.size(); ++slot) {
    Anims[slot] = std::make_unique<PunktRitaAni>(kAnimResources[slot], true);
  }

  if (MusicChannel == 0 && BaaChannel == 0) {
    StartAudio();
  } else if (!std::isnan(LastFrameMusicMs)) {
    // The music played on while the window was re-created. Counting from the
    // tick count that creation stored would drop the first delta, and every
    // toggle would leave the picture that much further behind its music.
    window.LastTime = LastFrameMusicMs;
  }
  return true;
}

void DemoShutdown() {}

const DemoHooks& ShowHooks() {
  static const DemoHooks hooks = {
      DemoInit,
      [] { DemoUpdate(*DemoWindow, *DemoKeys); },
      DemoFrame,
      DemoShutdown,
      DemoIdle,
  };
  return hooks;
}
