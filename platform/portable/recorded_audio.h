#pragma once
// A virtual audio system that also keeps a log of what was asked of it, so the
// sound of an offline run can be made afterwards: the same streams, volumes and
// starts, at the times they happened, mixed by the same mixer as a device would
// hear them.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/portable/virtual_audio.h"

namespace platform {

class RecordedAudio : public VirtualAudio {
 public:
  AudioStream CreateStream(std::span<const std::uint8_t> bytes) override;
  void SetVolume(AudioStream stream, int percent) override;
  void Play(AudioStream stream, bool restart) override;

  // Stereo 16-bit frames `first` to `first + count` (at the output rate) of
  // everything played so far, as one mixed track. Past the end of every stream
  // the track is silent.
  std::vector<std::int16_t> Mixdown(std::uint64_t first, std::uint64_t count) const;

 private:
  enum class Kind { kVolume, kPlay };
  struct Event {
    double ms;
    Kind kind;
    AudioStream stream;
    int value;  // volume in percent, or restart as 0 or 1
  };
  std::vector<std::span<const std::uint8_t>> sources_;  // by stream handle - 1
  std::vector<Event> events_;
};

}  // namespace platform
