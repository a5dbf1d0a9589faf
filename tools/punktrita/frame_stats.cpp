#include "tools/punktrita/frame_stats.h"

#include <algorithm>

namespace {

constexpr std::int32_t kStrokeEnd = -2;

FrameStats CountFrame(AniStream& data, std::int64_t start, std::int64_t frameEnd) {
  FrameStats stats;
  stats.values = (frameEnd - start) / 4;
  bool runHasPoint = false;
  data.Seek(start);
  // Read as the line pass does: a value that is not a marker is x, the next
  // value is its y.
  while (data.Position() < frameEnd) {
    const std::int32_t v = data.ReadInt32();
    if (v == kStrokeEnd) {
      ++stats.markers;
      if (runHasPoint) ++stats.strokes;
      runHasPoint = false;
      continue;
    }
    const auto x = std::uint32_t(v);
    const auto y = std::uint32_t(data.ReadInt32());
    if (stats.points == 0) {
      stats.xmin = stats.xmax = x;
      stats.ymin = stats.ymax = y;
    }
    stats.xmin = std::min(stats.xmin, x);
    stats.xmax = std::max(stats.xmax, x);
    stats.ymin = std::min(stats.ymin, y);
    stats.ymax = std::max(stats.ymax, y);
    ++stats.points;
    runHasPoint = true;
  }
  if (runHasPoint) ++stats.strokes;
  return stats;
}

}  // namespace

std::vector<FrameStats> CountFrames(PunktRitaAni& ani) {
  std::vector<FrameStats> frames;
  for (std::int32_t i = 0; i <= ani.LastFrame; ++i) {
    const std::int64_t start = ani.FrameStarts[std::size_t(i)];
    // The next frame start (or the closing -1) lies just past this frame's end marker.
    const std::int64_t frameEnd = std::int64_t(ani.FrameStarts[std::size_t(i) + 1]) - 4;
    frames.push_back(CountFrame(ani.Data, start, frameEnd));
  }
  ani.Data.Seek(0);
  return frames;
}
