#pragma once
// The real audio system: SDL's default output device, which pulls the mixed
// streams through a callback on SDL's audio thread. Without a usable device (SDL
// audio cannot start, the device does not open, or SDL offers only its `dummy`
// or `disk` driver, whose pace drifts from real time) it falls back to a silent
// output that consumes the streams by the monotonic clock, so the show still
// plays to its end.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/portable/audible_clock.h"
#include "platform/portable/audio_mixer.h"

namespace platform {

class SdlAudio : public AudioSystem {
 public:
  // `accept_any_driver` lets tests drive the device path through SDL's dummy
  // driver; the program itself never sets it.
  explicit SdlAudio(bool accept_any_driver = false);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Init(int device, int rate) override;
  AudioStream CreateStream(std::span<const std::uint8_t> bytes) override;
  void SetVolume(AudioStream stream, int percent) override;
  void Play(AudioStream stream, bool restart) override;
  std::uint64_t Position(AudioStream stream) override;
  double BytesToSeconds(AudioStream stream, std::uint64_t bytes) override;
  int IsActive(AudioStream stream) override;

  // True once Init settled on the silent output.
  bool silent() const { return device_ == 0; }

 private:
  static void Callback(void* self, Uint8* out, int length);
  bool OpenDevice(int rate);
  double Heard();  // output frame heard now; the device lock is held

  // Holds SDL's device lock while alive, so the callback sees consistent state.
  class Lock {
   public:
    explicit Lock(SDL_AudioDeviceID device) : device_(device) {
      if (device_) SDL_LockAudioDevice(device_);
    }
    ~Lock() {
      if (device_) SDL_UnlockAudioDevice(device_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    SDL_AudioDeviceID device_;
  };

  bool accept_any_driver_;
  bool initialised_ = false;
  bool sdl_audio_started_ = false;
  SDL_AudioDeviceID device_ = 0;
  AudioMixer mixer_;
  std::unique_ptr<AudibleClock> device_clock_;  // device output
  std::vector<std::int32_t> scratch_;           // sized at open: the callback never allocates
  std::uint64_t handed_ = 0;                    // frames handed to the device
  std::uint64_t silent_start_ns_ = 0;           // silent output: when output frame 0 was heard
};

}  // namespace platform
