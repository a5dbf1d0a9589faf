#pragma once
// An audio system whose time is set by its caller, for offline rendering and
// tests: streams are decoded from the real bytes with their real lengths, and a
// stream's position follows the set time from the moment it was played, until
// its end. Nothing is heard.

#include "platform/audio.h"
#include "platform/portable/audio_mixer.h"

namespace platform {

class VirtualAudio : public AudioSystem {
 public:
  // The time the streams are heard at, in ms from the start of this system.
  void SetTime(double ms) { time_ms_ = ms; }
  void Advance(double ms) { time_ms_ += ms; }
  double time() const { return time_ms_; }
  int rate() const { return mixer_.rate(); }

  bool Init(int device, int rate) override;
  AudioStream CreateStream(std::span<const std::uint8_t> bytes) override;
  void SetVolume(AudioStream stream, int percent) override;
  void Play(AudioStream stream, bool restart) override;
  std::uint64_t Position(AudioStream stream) override;
  double BytesToSeconds(AudioStream stream, std::uint64_t bytes) override;
  int IsActive(AudioStream stream) override;

  // Length of a stream in bytes, as Position counts them; 0 for an unknown one.
  std::uint64_t Length(AudioStream stream) const;

 private:
  double Heard() const { return time_ms_ * mixer_.rate() / 1000.0; }

  AudioMixer mixer_{44100, AudioMixer::Timing::kClock};
  double time_ms_ = 0;
};

}  // namespace platform
