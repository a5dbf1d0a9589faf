#pragma once
// The streams of one output: their decoded frames, volume and play state, the
// mixing of what plays into the output's buffers, and where in each stream the
// listener is. An output says which output frame is being heard; a stream knows
// at which output frame its first frame (after a start) was or will be heard.
//
// Not thread-safe: the owner serialises calls (the SDL output holds the device
// lock, the others are used from one thread). Render allocates nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio.h"
#include "platform/portable/decode_ahead.h"

namespace platform {

constexpr std::uint64_t kBytesPerFrame = 4;  // 16-bit stereo

// Adds `source` (stereo frames) scaled by percent/100 onto `mix`.
void MixInto(std::span<std::int32_t> mix, std::span<const std::int16_t> source, int percent);
// Clamps the sums to 16 bits.
void ClampMix(std::span<const std::int32_t> mix, std::span<std::int16_t> out);

// Decodes MP3 or PCM WAV bytes into stereo frames at `rate`; nothing when the
// bytes are neither or are damaged.
std::optional<std::vector<std::int16_t>> DecodeStream(std::span<const std::uint8_t> bytes,
                                                      int rate);

// A stream's frames at the output rate: music decoded ahead of the output as it
// plays (see OpenMp3Frames), anything else (the short WAV sounds, or an MP3
// whose length its header does not give) decoded whole by DecodeStream.
struct StreamSource {
  std::vector<std::int16_t> whole;
  std::unique_ptr<DecodeAhead> ahead;
};
// Nothing when the bytes are neither MP3 nor PCM WAV, or are damaged.
std::optional<StreamSource> OpenStream(std::span<const std::uint8_t> bytes, int rate);

// The ring of a stream decoded ahead: about 3 s at 44.1 kHz, of which the last
// second played stays, for an output that rewrites what it queued (the sound
// server's output takes back up to about half a second).
constexpr std::size_t kAheadFrames = std::size_t{1} << 17;
constexpr double kKeepSeconds = 1.0;

class AudioMixer {
 public:
  // kDevice: a device pulls the streams through Render, and a stream is heard
  // from where it was first mixed. kClock: nothing is mixed (a silent or virtual
  // output), and a stream is heard from the moment it is played.
  enum class Timing { kDevice, kClock };

  explicit AudioMixer(int rate = 44100, Timing timing = Timing::kClock)
      : rate_(rate), timing_(timing) {}

  int rate() const { return rate_; }
  void set_rate(int rate) { rate_ = rate; }
  void set_timing(Timing timing) { timing_ = timing; }

  // `frames` come from DecodeStream at this mixer's rate.
  AudioStream Add(std::vector<std::int16_t> frames);
  // A source from OpenStream at this mixer's rate.
  AudioStream AddSource(StreamSource source);

  void SetVolume(AudioStream stream, int percent);
  // A stream that is not playing, or whose last frame was heard, starts from its
  // first frame; a playing one is left alone unless `restart`. `heard` is the
  // output frame being heard now. True when the stream (re)starts.
  bool Play(AudioStream stream, bool restart, double heard);
  // Stream position in frames at output frame `heard` (fractional). With a
  // device it never goes back until the stream is restarted; with a clock it
  // follows the clock, which may be set back.
  std::uint64_t PositionFrames(AudioStream stream, double heard);
  int IsActive(AudioStream stream, double heard);
  // True while a playing stream has frames not heard yet at output frame
  // `heard`: closing now would cut it off, which a caller that stops it means.
  bool Sounding(double heard);
  bool Known(AudioStream stream) const { return Find(stream) != nullptr; }
  std::uint64_t Frames(AudioStream stream) const;

  // Mixes the playing streams into `out` (stereo frames), which the device will
  // play from output frame `first_frame` on. `scratch` holds at least out.size().
  void Render(std::span<std::int16_t> out, std::span<std::int32_t> scratch,
              std::uint64_t first_frame);

  // Takes back the output frames from `to` up to `rendered` (the frames Render
  // has produced so far), so that they can be rendered again from `to` on: a
  // device whose queued audio can be overwritten lets a stream played now be
  // heard from `to` rather than after the whole queue. Streams mixed there go
  // back to the frame they had at `to`, so rendering again yields the same
  // samples and positions do not move; a stream first mixed there, or played
  // and not mixed yet, starts at `to`. Refused, changing nothing, for a clock,
  // when `to` is not before `rendered`, when a stream ended there (its end
  // would have to be taken back after it may have been reported), or when a
  // stream decoded ahead no longer keeps the frames it would go back to.
  bool Rewind(std::uint64_t rendered, std::uint64_t to);

 private:
  struct Stream {
    std::vector<std::int16_t> samples;   // decoded whole...
    std::unique_ptr<DecodeAhead> ahead;  // ...or ahead of the output
    std::uint64_t frames = 0;
    int volume = 100;
    bool playing = false;
    bool anchored = false;            // anchor_output is known
    double anchor_output = 0;         // output frame at which anchor_stream is heard
    std::uint64_t anchor_stream = 0;  // stream frame heard at anchor_output
    std::uint64_t cursor = 0;         // next frame to mix (device outputs)
    std::uint64_t reported = 0;       // keeps device positions from going back
  };

  Stream* Find(AudioStream stream);
  const Stream* Find(AudioStream stream) const;
  std::uint64_t Heard(Stream& stream, double heard);
  void MixStream(Stream& stream, std::span<std::int32_t> mix, std::size_t frames);

  int rate_;
  Timing timing_;
  std::vector<Stream> streams_;  // handle = index + 1
};

}  // namespace platform
