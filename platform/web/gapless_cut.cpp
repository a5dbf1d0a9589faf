#include "platform/web/gapless_cut.h"

#include <algorithm>

#include "platform/portable/mp3_frames.h"

namespace platform::web {

namespace {

std::uint64_t AtRate(std::uint64_t frames, int from, int to) {
  return from > 0 && from != to ? frames * static_cast<std::uint64_t>(to) / from : frames;
}

}  // namespace

std::uint64_t InfoFrameLength(std::span<const std::uint8_t> bytes, int rate) {
  const auto layout = ReadMp3Layout(bytes);
  if (!layout) return 0;
  return AtRate(SourceFrames(*layout), layout->rate, rate);
}

PlayedPart GaplessCut(std::span<const std::uint8_t> bytes, std::uint64_t decodedFrames, int rate) {
  const auto layout = ReadMp3Layout(bytes);
  const std::uint64_t source = layout ? AtRate(SourceFrames(*layout), layout->rate, rate) : 0;
  if (source == 0) return {0, decodedFrames};
  if (decodedFrames <= source) return {0, decodedFrames};

  // What a decoder may have kept around the music, and where the music then
  // starts: the one whose length is nearest to what is there decides.
  const std::uint64_t extra = decodedFrames - source;
  const auto delay = AtRate(static_cast<std::uint64_t>(layout->encoderDelay), layout->rate, rate);
  const auto padding =
      AtRate(static_cast<std::uint64_t>(layout->encoderPadding), layout->rate, rate);
  const auto decoderDelay = AtRate(kDecoderDelay, layout->rate, rate);
  struct Kept {
    std::uint64_t lead, total;
  };
  const Kept kinds[] = {
      {0, padding},
      {delay, delay},
      {delay, delay + padding},
      {delay + decoderDelay, delay + decoderDelay},
      {delay + decoderDelay, delay + decoderDelay + padding},
  };
  const auto distance = [extra](const Kept& kept) {
    return kept.total > extra ? kept.total - extra : extra - kept.total;
  };
  std::uint64_t lead = 0;
  std::uint64_t best = extra;  // keeping nothing: nothing to cut at the start
  for (const Kept& kept : kinds) {
    if (kept.lead <= extra && distance(kept) < best) {
      best = distance(kept);
      lead = kept.lead;
    }
  }
  return {lead, std::min(source, decodedFrames - lead)};
}

}  // namespace platform::web
