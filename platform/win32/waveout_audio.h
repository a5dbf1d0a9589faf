#pragma once
// The real audio system on Windows: the default waveOut device, fed from a
// thread of our own with a ring of small buffers that the portable mixer
// fills. The position heard is the device's own count of played samples, as
// WaveOutClock reads it from whatever the driver answers; a device that stops
// playing for WaveOutClock::kStallMs reports its playing streams stalled.
// When no device opens, a silent output consumes the streams by the
// monotonic clock, so the show still plays to its end.

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/portable/audio_mixer.h"
#include "platform/win32/waveout_clock.h"

namespace platform {

class WaveOutAudio : public AudioSystem {
 public:
  WaveOutAudio();
  ~WaveOutAudio() override;
  WaveOutAudio(const WaveOutAudio&) = delete;
  WaveOutAudio& operator=(const WaveOutAudio&) = delete;

  bool Init(int device, int rate) override;
  AudioStream CreateStream(std::span<const std::uint8_t> bytes) override;
  void SetVolume(AudioStream stream, int percent) override;
  void Play(AudioStream stream, bool restart) override;
  std::uint64_t Position(AudioStream stream) override;
  double BytesToSeconds(AudioStream stream, std::uint64_t bytes) override;
  int IsActive(AudioStream stream) override;

  // True once Init settled on the silent output.
  bool silent() const { return device_ == nullptr; }

 private:
  bool OpenDevice(int rate);
  void Feed();     // the feeding thread
  double Heard();  // output frame heard now; mutex_ is held

  struct Buffer;

  std::mutex mutex_;
  AudioMixer mixer_;
  bool initialised_ = false;
  void* device_ = nullptr;  // HWAVEOUT
  void* wake_ = nullptr;    // event the device sets when a buffer is done
  std::vector<Buffer> buffers_;
  std::vector<std::int32_t> scratch_;
  std::uint64_t handed_ = 0;  // frames handed to the device
  WaveOutClock clock_;
  std::uint64_t silentStartNs_ = 0;  // silent output: when output frame 0 was heard
  bool stopping_ = false;
  std::thread feeder_;
};

}  // namespace platform
