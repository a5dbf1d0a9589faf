#pragma once
// Sound through the page's Web Audio context. The browser decodes the music and
// the bleat (the page starts that as it loads); we cut the music to the length
// its Info frame gives, and take positions from the context's output timestamp,
// which follows what is heard. Without a running context (no Web Audio, or no
// permission to play) the streams run on the silent clock: the page's own
// clock from the moment they were played, for the length our reading of the
// music gives, so the show still plays to its end.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio.h"

namespace platform::web {

class WebAudio : public AudioSystem {
 public:
  static constexpr int kRate = 44100;  // the rate the page decodes at

  // Stops what a previous show left playing and starts afresh.
  bool Init(int device, int rate) override;
  AudioStream CreateStream(std::span<const std::uint8_t> bytes) override;
  void SetVolume(AudioStream stream, int percent) override;
  void Play(AudioStream stream, bool restart) override;
  std::uint64_t Position(AudioStream stream) override;
  double BytesToSeconds(AudioStream stream, std::uint64_t bytes) override;
  int IsActive(AudioStream stream) override;

  // Silences every stream, as when a show ends before its music.
  void StopAll();

  // For the page's tests: what the browser decoded and what is played of it.
  std::uint64_t DecodedFrames(AudioStream stream) const;
  std::uint64_t PlayedFrames(AudioStream stream) const;
  bool Silent() const { return silent_; }

 private:
  struct Stream {
    int buffer = 0;  // the page's decoded buffer; 0 when it has none
    std::uint64_t decoded = 0;
    std::uint64_t offset = 0;
    std::uint64_t frames = 0;
    int volume = 100;
    bool started = false;
    double startSeconds = 0;  // on the clock Heard() reads
  };
  Stream* Find(AudioStream stream);
  const Stream* Find(AudioStream stream) const;
  double Heard() const;
  std::uint64_t Played(const Stream& stream) const;

  std::vector<Stream> streams_;
  bool silent_ = true;
};

WebAudio& WebAudioSystem();

}  // namespace platform::web
