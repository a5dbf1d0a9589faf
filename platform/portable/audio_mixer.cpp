/*
 * Keeps one output's streams in a vector, where a stream's handle is its index plus one, and mixes
 * the playing streams into a 32-bit scratch buffer that is then clamped to 16 bits. Each stream
 * maps output frames to its own frames through an anchor pair. With device timing, Render sets the
 * anchor at the first output frame it mixes and advances a cursor. With clock timing, Play sets
 * the anchor at the frame heard and nothing is mixed. Heard turns an output frame into a stream
 * position for PositionFrames, IsActive and Sounding. Rewind moves cursors and anchors back so
 * that queued output can be rendered again.
 */
#include "platform/portable/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/portable/mp3_decoder.h"
#include "platform/portable/wav_decoder.h"

namespace platform {

// The multiply comes before the divide, in int: 1000 at 50% gives 500, and -3 at 50% gives
// -150/100 = -1, because integer division truncates toward zero.
void MixInto(std::span<std::int32_t> mix, std::span<const std::int16_t> source, int percent) {
  const std::size_t n = std::min(mix.size(), source.size());
  for (std::size_t i = 0; i < n; ++i) mix[i] += source[i] * percent / 100;
}

// Several full-scale streams can sum past 16 bits: 30000 + 30000 = 60000 clamps to 32767.
void ClampMix(std::span<const std::int32_t> mix, std::span<std::int16_t> out) {
  const std::size_t n = std::min(mix.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(mix[i], -32768, 32767));
  }
}

std::optional<std::vector<std::int16_t>> DecodeStream(std::span<const std::uint8_t> bytes,
                                                      int rate) {
  // Anything not recognised as WAV is handed to the MP3 decoder, which alone decides whether the
  // bytes are usable.
  std::optional<Pcm> pcm = LooksLikeWav(bytes) ? DecodeWav(bytes) : DecodeMp3(bytes);
  if (!pcm) return std::nullopt;
  return ToOutputFormat(std::move(*pcm), rate);
}

std::optional<StreamSource> OpenStream(std::span<const std::uint8_t> bytes, int rate) {
  StreamSource source;
  // Only MP3 is decoded ahead. The ring keeps kKeepSeconds * rate frames already played, which is
  // 44100 at 44.1 kHz.
  if (!LooksLikeWav(bytes)) {
    if (auto decoder = OpenMp3Frames(bytes, rate)) {
      // The decoder was moved into the failed construction, so the fallback below decodes from the
      // bytes again.
      try {
        source.ahead = std::make_unique<DecodeAhead>(std::move(decoder), kAheadFrames,
                                                     static_cast<std::size_t>(kKeepSeconds * rate));
        return source;
      } catch (const std::system_error&) {
        // No thread to be had: decoded whole, as below.
      }
    }
  }
  auto frames = DecodeStream(bytes, rate);
  if (!frames) return std::nullopt;
  source.whole = std::move(*frames);
  return source;
}

AudioStream AudioMixer::AddSource(StreamSource source) {
  if (!source.ahead) return Add(std::move(source.whole));
  // An empty source gets handle 0, which Find maps to no stream, as Add does for fewer than two
  // samples.
  if (source.ahead->frames() == 0) return 0;
  Stream stream;
  stream.frames = source.ahead->frames();
  stream.ahead = std::move(source.ahead);
  streams_.push_back(std::move(stream));
  return static_cast<AudioStream>(streams_.size());
}

AudioStream AudioMixer::Add(std::vector<std::int16_t> frames) {
  // Frames are sample pairs, so an odd last sample is dropped: 5 samples give 2 frames.
  if (frames.size() < 2) return 0;
  Stream stream;
  stream.frames = frames.size() / 2;
  stream.samples = std::move(frames);
  streams_.push_back(std::move(stream));
  return static_cast<AudioStream>(streams_.size());
}

AudioMixer::Stream* AudioMixer::Find(AudioStream stream) {
  // Streams are never removed, so handles stay valid. With three streams, handle 3 is streams_[2],
  // and 0 or 4 gives null.
  return stream == 0 || stream > streams_.size() ? nullptr : &streams_[stream - 1];
}

const AudioMixer::Stream* AudioMixer::Find(AudioStream stream) const {
  return stream == 0 || stream > streams_.size() ? nullptr : &streams_[stream - 1];
}

void AudioMixer::SetVolume(AudioStream handle, int percent) {
  if (Stream* stream = Find(handle)) stream->volume = std::clamp(percent, 0, 100);
}

bool AudioMixer::Play(AudioStream handle, bool restart, double heard) {
  Stream* stream = Find(handle);
  if (!stream) return false;
  // A playing stream whose last frame was heard restarts, even though its playing flag is still
  // set.
  if (stream->playing && !restart && Heard(*stream, heard) < stream->frames) return false;
  stream->playing = true;
  stream->anchor_stream = 0;
  // Clearing reported lets a device position fall back to 0 after a restart.
  stream->reported = 0;
  if (timing_ == Timing::kClock) {
    stream->anchored = true;
    stream->anchor_output = heard;
    // With the cursor at the end, Render skips the stream; its position comes only from the clock
    // through the anchor.
    stream->cursor = stream->frames;  // nothing left to mix
  } else {
    stream->anchored = false;  // Render anchors it at the first frame it mixes
    stream->cursor = 0;
    // Decoded ahead past its start: the decoder starts again (not in Render).
    if (stream->ahead && !stream->ahead->Keeps(0)) stream->ahead->Restart();
  }
  return true;
}

// Computes anchor_stream + floor(heard - anchor_output), capped at frames: anchored at output 1000
// from frame 0, heard 1500.7 gives 500. Unanchored, or before the anchor, the result is
// anchor_stream. With device timing it never drops below the last value reported.
std::uint64_t AudioMixer::Heard(Stream& stream, double heard) {
  std::uint64_t position = stream.anchor_stream;
  if (stream.anchored && heard > stream.anchor_output) {
    position += static_cast<std::uint64_t>(std::floor(heard - stream.anchor_output));
  }
  position = std::min(position, stream.frames);
  if (timing_ == Timing::kDevice) {
    position = std::max(position, stream.reported);
    stream.reported = position;
  }
  return position;
}

std::uint64_t AudioMixer::Frames(AudioStream handle) const {
  const Stream* stream = Find(handle);
  return stream ? stream->frames : 0;
}

std::uint64_t AudioMixer::PositionFrames(AudioStream handle, double heard) {
  Stream* stream = Find(handle);
  return stream ? Heard(*stream, heard) : 0;
}

int AudioMixer::IsActive(AudioStream handle, double heard) {
  Stream* stream = Find(handle);
  if (!stream || !stream->playing) return kAudioStopped;
  if (Heard(*stream, heard) >= stream->frames) {
    // Clearing playing here means a later Play without restart starts the stream from its first
    // frame.
    stream->playing = false;
    return kAudioStopped;
  }
  return kAudioPlaying;
}

bool AudioMixer::Sounding(double heard) {
  for (Stream& stream : streams_) {
    if (stream.playing && Heard(stream, heard) < stream.frames) return true;
  }
  return false;
}

void AudioMixer::Render(std::span<std::int16_t> out, std::span<std::int32_t> scratch,
                        std::uint64_t first_frame) {
  // scratch must hold frames * 2 values, or first() reads past its end.
  const std::size_t frames = out.size() / 2;
  const auto mix = scratch.first(frames * 2);
  std::fill(mix.begin(), mix.end(), 0);
  for (Stream& stream : streams_) {
    if (!stream.playing || stream.cursor >= stream.frames) continue;
    if (!stream.anchored) {
      stream.anchored = true;
      // The first output frame that carries this stream becomes the frame its anchor_stream is
      // heard at.
      stream.anchor_output = static_cast<double>(first_frame);
      stream.anchor_stream = stream.cursor;
    }
    // A 512-frame buffer with 100 frames left in the stream mixes those 100; the rest of its slice
    // keeps the other streams' sums or zero.
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(frames, stream.frames - stream.cursor));
    MixStream(stream, mix, n);
    stream.cursor += n;
  }
  ClampMix(mix, out);
}

void AudioMixer::MixStream(Stream& stream, std::span<std::int32_t> mix, std::size_t frames) {
  if (!stream.ahead) {
    MixInto(
        mix.first(frames * 2),
        std::span(stream.samples).subspan(static_cast<std::size_t>(stream.cursor) * 2, frames * 2),
        stream.volume);
    return;
  }
  std::size_t done = 0;
  while (done < frames) {
    const DecodeAhead::Frames read = stream.ahead->Read(stream.cursor + done, frames - done);
    const std::size_t samples = read.first.size() + read.second.size();
    if (samples == 0) break;  // past the stream's end, which Render never asks for
    // A ring read can come back in two pieces whose sizes are in samples, so the second piece
    // starts at done * 2 + read.first.size().
    MixInto(mix.subspan(done * 2, read.first.size()), read.first, stream.volume);
    MixInto(mix.subspan(done * 2 + read.first.size(), read.second.size()), read.second,
            stream.volume);
    done += samples / 2;
  }
}

// The first loop only checks and the second only changes, so a refusal leaves every stream as it
// was.
bool AudioMixer::Rewind(std::uint64_t rendered, std::uint64_t to) {
  if (timing_ != Timing::kDevice || to >= rendered) return false;
  // A stream mixed from its anchor on without a break has its cursor at this
  // output frame; one still being mixed is at `rendered`.
  const auto cursor_output = [](const Stream& s) {
    // Anchored at output 1000 from stream frame 0 with the cursor at 600, the cursor sits at
    // output frame 1600.
    return static_cast<std::uint64_t>(s.anchor_output) + (s.cursor - s.anchor_stream);
  };
  for (const Stream& stream : streams_) {
    if (!stream.playing || !stream.anchored) continue;
    const std::uint64_t at = cursor_output(stream);
    if (stream.cursor >= stream.frames) {
      if (at > to) return false;  // it ended in the frames taken back
    } else if (at != rendered) {
      return false;  // not mixed up to now: nothing here says where it is
    } else if (stream.ahead) {
      // The stream frame heard at `to`: with rendered 2000, to 1500 and cursor 1000, that is 500,
      // unless the stream was anchored at or after `to`.
      const std::uint64_t back = stream.anchor_output >= static_cast<double>(to)
                                     ? stream.anchor_stream
                                     : stream.cursor - (rendered - to);
      if (!stream.ahead->Keeps(back)) return false;  // no longer in its ring
    }
  }
  for (Stream& stream : streams_) {
    // Streams that ended are skipped: the first loop showed they ended at or before `to`, so
    // nothing of theirs is rendered again.
    if (!stream.playing || !stream.anchored || stream.cursor >= stream.frames) continue;
    if (stream.anchor_output >= static_cast<double>(to)) {
      // First mixed in the frames taken back: Render anchors it again at `to`.
      stream.cursor = stream.anchor_stream;
      stream.anchored = false;
    } else {
      // Continuing the example, the cursor goes from 1000 back to 500, while the anchor stays, so
      // positions reported so far do not move.
      stream.cursor -= rendered - to;
    }
  }
  return true;
}

}  // namespace platform
