#pragma once
// Music and sound-effect playback from memory. Streams are decoded from the
// embedded resource bytes (MP3 or PCM WAV, told apart by their headers) and mixed
// into one output at 44100 Hz. Positions follow what is audible: the frames
// handed to the device, less the device's buffer, extrapolated between device
// callbacks by a monotonic clock. Without a sound device the output falls back to
// a silent one that consumes the streams by the monotonic clock, so a show still
// plays to its end.

#include <cstdint>
#include <span>

namespace platform {

using AudioStream = std::uint32_t;  // 0: no stream

enum AudioState : int {
  kAudioStopped = 0,
  kAudioPlaying = 1,
  kAudioStalled = 2,
  kAudioPaused = 3,
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;

  // Opens the default output (device -1) at `rate` Hz. Returns false only when
  // not even the silent output could start.
  virtual bool Init(int device, int rate) = 0;
  // A stream over `bytes`, which must stay valid and unchanged for the life of
  // the stream (they are not copied). 0 when the data cannot be decoded.
  virtual AudioStream CreateStream(std::span<const std::uint8_t> bytes) = 0;
  virtual void SetVolume(AudioStream stream, int percent) = 0;  // 0..100
  // Starts or resumes; with restart false a playing stream is left as it is.
  virtual void Play(AudioStream stream, bool restart) = 0;
  // Audible position in bytes of the decoded stream, which is kept as 16-bit
  // stereo at the output rate (4 bytes a frame); 0 for an unknown stream.
  virtual std::uint64_t Position(AudioStream stream) = 0;
  // Seconds of `bytes` of that stream; -1 for an unknown stream.
  virtual double BytesToSeconds(AudioStream stream, std::uint64_t bytes) = 0;
  // kAudioPlaying only while the stream plays; kAudioStopped for stream 0.
  virtual int IsActive(AudioStream stream) = 0;
};

// The process-wide audio system: the SDL one unless a test or an offline
// renderer installed another.
AudioSystem& Audio();
void SetAudioSystem(AudioSystem* system);  // nullptr restores the real one

}  // namespace platform
