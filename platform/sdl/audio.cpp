#include "platform/audio.h"

#include <cstdlib>

#include "platform/sdl/pulse_audio.h"
#include "platform/sdl/sdl_audio.h"

namespace platform {
namespace {

// A PulseAudio-protocol server when one runs (PulseAudio, or PipeWire's
// service), else SDL's output (ALSA and the rest), else SDL's silent one. A
// caller that names an SDL driver gets SDL with that driver: SDL_AUDIODRIVER=dummy
// still means "no sound device", and =pulseaudio is SDL's own way to the server.
class LinuxAudio : public AudioSystem {
 public:
  bool Init(int device, int rate) override {
    if (chosen_) return true;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if ((driver == nullptr || *driver == 0) && pulse_.Init(device, rate)) {
      chosen_ = &pulse_;
      return true;
    }
    chosen_ = &sdl_;
    return sdl_.Init(device, rate);
  }
  AudioStream CreateStream(std::span<const std::uint8_t> bytes) override {
    return Chosen().CreateStream(bytes);
  }
  void SetVolume(AudioStream stream, int percent) override { Chosen().SetVolume(stream, percent); }
  void Play(AudioStream stream, bool restart) override { Chosen().Play(stream, restart); }
  std::uint64_t Position(AudioStream stream) override { return Chosen().Position(stream); }
  double BytesToSeconds(AudioStream stream, std::uint64_t bytes) override {
    return Chosen().BytesToSeconds(stream, bytes);
  }
  int IsActive(AudioStream stream) override { return Chosen().IsActive(stream); }

 private:
  // Before Init the SDL object answers as an output that has nothing.
  AudioSystem& Chosen() { return chosen_ ? *chosen_ : sdl_; }

  PulseAudio pulse_;
  SdlAudio sdl_;
  AudioSystem* chosen_ = nullptr;
};

AudioSystem* installed = nullptr;

}  // namespace

AudioSystem& Audio() {
  // Built on first use and closed at exit, after the show has stopped asking.
  static LinuxAudio real;
  return installed ? *installed : real;
}

void SetAudioSystem(AudioSystem* system) { installed = system; }

}  // namespace platform
