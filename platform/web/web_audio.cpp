/*
 * Implements the audio system over the page's Web Audio bridge. Each stream's bytes are decoded by
 * the page, trimmed by GaplessCut to an offset and frame count, and kept in a vector whose 1-based
 * index is the handle. Positions are computed, not queried: frames played are the seconds since
 * Play on the Heard clock times kRate, capped at the stream's length. If the context was not
 * running at Init, no buffer is made and the same arithmetic runs on the page's clock with the
 * Info-frame length.
 */
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/web/gapless_cut.h"

// The page's side (platform/web/page/show.js) answers these.
EM_JS(int, vostrel_audio_buffer, (const void* bytes), { return Module.host.audioBuffer(bytes); });
EM_JS(double, vostrel_audio_frames, (int buffer), { return Module.host.audioFrames(buffer); });
EM_JS(int, vostrel_audio_running, (), { return Module.host.audioRunning() ? 1 : 0; });
EM_JS(double, vostrel_audio_play,
      (int stream, int buffer, double offsetSeconds, double seconds, double gain),
      { return Module.host.audioPlay(stream, buffer, offsetSeconds, seconds, gain); });
EM_JS(void, vostrel_audio_gain, (int stream, double gain),
      { Module.host.audioGain(stream, gain); });
EM_JS(void, vostrel_audio_stop_all, (), { Module.host.audioStopAll(); });
EM_JS(double, vostrel_audio_heard, (), { return Module.host.audioHeard(); });

namespace platform {

namespace web {

bool WebAudio::Init(int, int) {
  StopAll();
  streams_.clear();
  // Silence is decided once here, and CreateStream and Heard read it until the next Init.
  silent_ = vostrel_audio_running() == 0;
  return true;
}

void WebAudio::StopAll() {
  vostrel_audio_stop_all();
  for (Stream& stream : streams_) stream.started = false;
}

AudioStream WebAudio::CreateStream(std::span<const std::uint8_t> bytes) {
  Stream stream;
  // In silent mode the page is not asked to decode anything.
  stream.buffer = silent_ ? 0 : vostrel_audio_buffer(bytes.data());
  if (stream.buffer > 0) {
    stream.decoded = static_cast<std::uint64_t>(vostrel_audio_frames(stream.buffer));
    const PlayedPart part = GaplessCut(bytes, stream.decoded, kRate);
    stream.offset = part.offset;
    stream.frames = part.frames;
  } else {
    // This length is 0 for bytes that do not give one.
    stream.frames = InfoFrameLength(bytes, kRate);  // the silent clock's length
  }
  // With neither sound nor length there is nothing to time, so 0 is returned as no stream. Handles
  // start at 1.
  if (stream.buffer <= 0 && stream.frames == 0) return 0;
  streams_.push_back(stream);
  // The handle is the new size, so the first stream is 1 and Find subtracts one.
  return static_cast<AudioStream>(streams_.size());
}

WebAudio::Stream* WebAudio::Find(AudioStream stream) {
  return stream >= 1 && stream <= streams_.size() ? &streams_[stream - 1] : nullptr;
}

const WebAudio::Stream* WebAudio::Find(AudioStream stream) const {
  return stream >= 1 && stream <= streams_.size() ? &streams_[stream - 1] : nullptr;
}

void WebAudio::SetVolume(AudioStream handle, int percent) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return;
  stream->volume = std::clamp(percent, 0, 100);
  if (stream->started && stream->buffer > 0) {
    // The page finds the stream by handle. A stream not yet started picks up the stored volume
    // when it is played.
    vostrel_audio_gain(static_cast<int>(handle), stream->volume / 100.0);
  }
}

void WebAudio::Play(AudioStream handle, bool restart) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return;
  // A stream still within its length keeps playing unless restart is asked for. A finished stream
  // starts again.
  if (stream->started && !restart && IsActive(handle) == kAudioPlaying) return;
  stream->started = true;
  if (stream->buffer > 0) {
    // The page returns the start time on the clock Heard reads, so Played measures from this
    // point.
    stream->startSeconds = vostrel_audio_play(
        static_cast<int>(handle), stream->buffer, static_cast<double>(stream->offset) / kRate,
        static_cast<double>(stream->frames) / kRate, stream->volume / 100.0);
  } else {
    stream->startSeconds = Heard();
  }
}

// Seconds on the context's heard clock, or on the page's clock when silent.
double WebAudio::Heard() const {
  return silent_ ? emscripten_get_now() / 1000.0 : vostrel_audio_heard();
}

std::uint64_t WebAudio::Played(const Stream& stream) const {
  if (!stream.started) return 0;
  const double seconds = Heard() - stream.startSeconds;
  if (seconds <= 0) return 0;
  // For example, 2.5 s at 44100 Hz gives 110250 frames. The cap makes a finished stream report
  // exactly its length.
  return std::min(stream.frames, static_cast<std::uint64_t>(std::floor(seconds * kRate)));
}

std::uint64_t WebAudio::Position(AudioStream handle) {
  const Stream* stream = Find(handle);
  // Four bytes per frame, which BytesToSeconds divides back out.
  return stream != nullptr ? Played(*stream) * 4 : 0;
}

double WebAudio::BytesToSeconds(AudioStream handle, std::uint64_t bytes) {
  // -1 marks an unknown handle. Any known handle converts at four bytes per frame and kRate.
  if (Find(handle) == nullptr) return -1;
  return static_cast<double>(bytes) / 4.0 / kRate;
}

int WebAudio::IsActive(AudioStream handle) {
  const Stream* stream = Find(handle);
  if (stream == nullptr || !stream->started) return kAudioStopped;
  // Whether a stream is playing is decided by the clock arithmetic alone, against the stream's
  // length.
  return Played(*stream) < stream->frames ? kAudioPlaying : kAudioStopped;
}

std::uint64_t WebAudio::DecodedFrames(AudioStream handle) const {
  const Stream* stream = Find(handle);
  return stream != nullptr ? stream->decoded : 0;
}

std::uint64_t WebAudio::PlayedFrames(AudioStream handle) const {
  const Stream* stream = Find(handle);
  return stream != nullptr ? stream->frames : 0;
}

WebAudio& WebAudioSystem() {
  static WebAudio system;
  return system;
}

}  // namespace web

namespace {
AudioSystem* Installed = nullptr;
}  // namespace

// An installed system takes precedence over the web one.
AudioSystem& Audio() { return Installed != nullptr ? *Installed : web::WebAudioSystem(); }

void SetAudioSystem(AudioSystem* system) { Installed = system; }

}  // namespace platform
