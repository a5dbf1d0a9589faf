/*
 * Wraps VirtualAudio so each stream's source bytes and each volume change and play are logged with
 * the time they happened; Mixdown later replays that log on a new device-timed AudioMixer. The log
 * holds spans, not copies, so the bytes given to CreateStream must stay alive for any later
 * Mixdown.
 */
#include "platform/portable/recorded_audio.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr std::size_t kBlockFrames = 4096;
}  // namespace

AudioStream RecordedAudio::CreateStream(std::span<const std::uint8_t> bytes) {
  const AudioStream stream = VirtualAudio::CreateStream(bytes);
  if (stream != 0) {
    // Handles serve as indexes from 1; the list grows to the highest handle seen.
    if (sources_.size() < stream) sources_.resize(stream);
    sources_[stream - 1] = bytes;
  }
  return stream;
}

void RecordedAudio::SetVolume(AudioStream stream, int percent) {
  VirtualAudio::SetVolume(stream, percent);
  events_.push_back({time(), Kind::kVolume, stream, percent});
}

void RecordedAudio::Play(AudioStream stream, bool restart) {
  VirtualAudio::Play(stream, restart);
  events_.push_back({time(), Kind::kPlay, stream, restart ? 1 : 0});
}

// The log replayed on a mixer that renders as a device pulls: blocks end at
// every event, so a stream started at time t is heard from the output frame
// nearest t on, exactly.
std::vector<std::int16_t> RecordedAudio::Mixdown(std::uint64_t first, std::uint64_t count) const {
  const int rate = this->rate();
  AudioMixer mixer(rate, AudioMixer::Timing::kDevice);
  std::vector<AudioStream> handles(sources_.size(), 0);  // ours to the mixer's
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    if (auto frames = DecodeStream(sources_[i], rate)) handles[i] = mixer.Add(std::move(*frames));
  }
  const auto mixerHandle = [&](AudioStream stream) {
    return stream >= 1 && stream <= handles.size() ? handles[stream - 1] : 0;
  };

  const std::uint64_t end = first + count;
  // Rendering always starts at frame 0, since volumes and starts before `first` shape what is
  // heard after it; the frames before `first` are erased at the end.
  std::vector<std::int16_t> track(static_cast<std::size_t>(end) * 2, 0);
  std::vector<std::int32_t> scratch(kBlockFrames * 2);
  std::uint64_t rendered = 0;
  const auto renderTo = [&](std::uint64_t to) {
    while (rendered < to) {
      const std::uint64_t n = std::min<std::uint64_t>(kBlockFrames, to - rendered);
      mixer.Render(std::span(track).subspan(static_cast<std::size_t>(rendered) * 2,
                                            static_cast<std::size_t>(n) * 2),
                   scratch, rendered);
      rendered += n;
    }
  };
  for (const Event& event : events_) {
    // An event's time becomes the nearest output frame, so 1500 ms at 44100 Hz is frame 66150.
    // Events past `end` render only to `end`, so a stream they start adds nothing to the track.
    const double at = std::max(0.0, std::round(event.ms * rate / 1000.0));
    renderTo(std::min(end, static_cast<std::uint64_t>(at)));
    if (event.kind == Kind::kVolume) {
      mixer.SetVolume(mixerHandle(event.stream), event.value);
    } else {
      mixer.Play(mixerHandle(event.stream), event.value != 0, static_cast<double>(rendered));
    }
  }
  renderTo(end);
  track.erase(track.begin(), track.begin() + static_cast<std::ptrdiff_t>(first) * 2);
  return track;
}

}  // namespace platform
