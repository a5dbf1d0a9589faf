// Start-up of the show on a freshly created window: GL state, swap interval,
// line width, the twelve animations and the audio.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "demo/demo.h"
#include "demo/demo_state.h"
#include "platform/audio.h"
#include "platform/gl_api.h"
#include "platform/portable/mp3_frames.h"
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

// Silence as long as the music in `mp3`, as an 8-bit mono WAV at a quarter of
// the output rate (a quarter of the bytes, still exact to the frame for the
// music's length); empty when the bytes do not say how long the music is.
const std::vector<std::uint8_t>& SilenceAsLongAs(std::span<const std::uint8_t> mp3) {
  static std::vector<std::uint8_t> wav;
  const auto layout = platform::ReadMp3Layout(mp3);
  const std::uint64_t frames = layout ? platform::SourceFrames(*layout) : 0;
  if (frames == 0 || layout->rate <= 0) return wav;
  constexpr std::uint32_t kRate = kAudioRate / 4;
  const auto count = static_cast<std::uint32_t>((frames * kRate + layout->rate - 1) / layout->rate);
  wav.assign(44 + std::size_t{count}, 128);  // 128: silence in unsigned 8-bit samples
  const auto put = [](std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  std::uint8_t* h = wav.data();
  std::copy_n("RIFF", 4, h);
  put(h + 4, 36 + count, 4);
  std::copy_n("WAVEfmt ", 8, h + 8);
  put(h + 16, 16, 4);
  put(h + 20, 1, 2);  // PCM
  put(h + 22, 1, 2);  // mono
  put(h + 24, kRate, 4);
  put(h + 28, kRate, 4);
  put(h + 32, 1, 2);
  put(h + 34, 8, 2);
  std::copy_n("data", 4, h + 36);
  put(h + 40, count, 4);
  return wav;
}

// The music, or when this system cannot decode it (Windows without its
// optional MP3 codec) silence as long as it, so the show keeps its clock and
// its length as with no sound device.
platform::AudioStream CreateMusicStream(platform::AudioSystem& audio) {
  const auto music = platform::FindResource("MP3_MUSIK");
  const platform::AudioStream stream = audio.CreateStream(music);
  if (stream != 0) return stream;
  std::fputs("vostrel: the music cannot be decoded here; the show runs silent\n", stderr);
  return audio.CreateStream(SilenceAsLongAs(music));
}

// The streams are made once per process. A fullscreen toggle runs DemoInit again
// on the new window, and a second music stream would play over the first one,
// out of step; the clock follows MusicChannel, which simply keeps playing.
void StartAudio() {
  platform::AudioSystem& audio = platform::Audio();
  audio.Init(kDefaultDevice, kAudioRate);
  Demo.MusicChannel = CreateMusicStream(audio);
  Demo.BaaChannel = audio.CreateStream(platform::FindResource("WAV_BAA"));
  audio.SetVolume(Demo.BaaChannel, kBaaVolume);
  audio.Play(Demo.MusicChannel, false);
}

}  // namespace

bool DemoInit(GLWindow& window, KeyStates& /*keys*/) {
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

  Demo.LineWidthBase = window.Height / 600.0;

  // Fresh animations on every window: their jitter countdowns start from 0, so
  // the large negative delta of the first frame after a toggle cannot stall them.
  for (std::size_t slot = 0; slot < kAnimResources.size(); ++slot) {
    Demo.Anims[slot] = std::make_unique<PunktRitaAni>(kAnimResources[slot], true);
  }

  if (Demo.MusicChannel == 0 && Demo.BaaChannel == 0) {
    StartAudio();
  } else if (!std::isnan(Demo.LastFrameMusicMs)) {
    // The music played on while the window was re-created. Counting from the
    // tick count that creation stored would drop the first delta, and every
    // toggle would leave the picture that much further behind its music.
    window.LastTime = Demo.LastFrameMusicMs;
  }
  return true;
}

void DemoShutdown() {}

const DemoHooks& ShowHooks() {
  static const DemoHooks hooks = {DemoInit, DemoUpdate, DemoFrame, DemoShutdown, DemoIdle};
  return hooks;
}
