/*
 * Writes and reads a little-endian stream of signed 32-bit values: a header, then coordinate pairs
 * separated by negative markers, then two -1 values. Encode turns runs into that stream, and
 * DecodeStrokes walks the first frame back into strokes. The two Measure overloads count the same
 * figures, once from the bytes and once from the runs, so comparing them checks that Encode and a
 * reader agree.
 */
#include "tools/drawing/anim_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace drawing {
namespace {

constexpr std::int32_t kStrokeEnd = -2;
constexpr std::int32_t kFrameEnd = -1;
constexpr std::int32_t kFirstFrameOffset = 32;

void Put(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

std::int32_t Get(std::span<const std::uint8_t> bytes, std::size_t offset) {
  if (offset + 4 > bytes.size()) throw FormatError("animation data ends early");
  std::uint32_t u = 0;
  // The bytes are taken from the highest down, so bytes[offset] ends up lowest: 01 00 00 00 reads
  // as 1.
  for (int i = 3; i >= 0; --i) u = (u << 8) | bytes[offset + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(u);
}

// Any value from -16 to -1 ends a stroke for a reader, which is why Encode refuses negative
// coordinates.
bool IsMarker(std::int32_t v) { return v >= -16 && v <= -1; }

}  // namespace

std::vector<std::uint8_t> Encode(const CompiledDrawing& drawing) {
  std::vector<std::uint8_t> out;
  Put(out, kFirstFrameOffset);
  Put(out, drawing.width);
  Put(out, drawing.height);
  out.resize(24, 0);
  const double one = 1.0;
  std::uint8_t raw[8];
  std::memcpy(raw, &one, sizeof raw);  // little-endian hosts only, as is the format
  out.insert(out.end(), raw, raw + 8);

  bool afterPoint = false;
  for (const Run& run : drawing.runs) {
    if (run.points.empty()) {
      for (int i = 0; i < run.markers; ++i) Put(out, kStrokeEnd);
      // A run of markers alone serves as the separator itself, so it clears afterPoint; an empty
      // run with zero markers leaves afterPoint unchanged, and the next points still get their
      // separator.
      afterPoint = afterPoint && run.markers == 0;
      continue;
    }
    // Example: runs [points], [2 markers], [points] give points, -2, -2, points with no extra
    // separator, while [points], [points] give points, -2, points.
    if (afterPoint) Put(out, kStrokeEnd);
    for (const CanvasPoint& p : run.points) {
      if (p.x < 0 || p.y < 0)
        throw FormatError("negative canvas coordinate would read as a marker");
      Put(out, p.x);
      Put(out, p.y);
    }
    afterPoint = true;
  }
  // The first -1 ends the only frame; the second tells a reader that no frame follows.
  Put(out, kFrameEnd);
  Put(out, kFrameEnd);
  return out;
}

std::vector<std::vector<CanvasPoint>> DecodeStrokes(std::span<const std::uint8_t> bytes,
                                                    std::int32_t* width, std::int32_t* height) {
  const std::int32_t first = Get(bytes, 0);
  if (width) *width = Get(bytes, 4);
  if (height) *height = Get(bytes, 8);
  // An offset below 12 would read the header's own values as points.
  if (first < 12) throw FormatError("first-frame offset inside the header");
  std::vector<std::vector<CanvasPoint>> strokes(1);
  for (std::size_t at = static_cast<std::size_t>(first);; at += 4) {
    const std::int32_t v = Get(bytes, at);
    if (v == kFrameEnd) break;
    if (IsMarker(v)) {
      // A stretch of markers opens at most one empty stroke; an empty last stroke is popped below.
      if (!strokes.back().empty()) strokes.emplace_back();
      continue;
    }
    at += 4;
    strokes.back().push_back({v, Get(bytes, at)});
  }
  if (strokes.back().empty()) strokes.pop_back();
  return strokes;
}

DrawingStats Measure(std::span<const std::uint8_t> bytes) {
  DrawingStats s;
  const std::size_t first = static_cast<std::size_t>(Get(bytes, 0));
  s.width = Get(bytes, 4);
  s.height = Get(bytes, 8);
  s.min_x = s.min_y = std::numeric_limits<std::int32_t>::max();
  s.max_x = s.max_y = std::numeric_limits<std::int32_t>::min();
  // Every frame is counted; the figures describe the first one.
  std::size_t at = first;
  bool inFirst = true, pointsInRun = false;
  int coordinate = 0;
  for (;;) {
    const std::int32_t v = Get(bytes, at);
    at += 4;
    if (v == kFrameEnd) {
      ++s.frames;
      inFirst = false;
      // Peeks at the next value without consuming it: a second -1 ends the file, and anything else
      // starts the next frame.
      if (Get(bytes, at) == kFrameEnd) break;
      continue;
    }
    if (!inFirst) continue;
    ++s.values;
    if (IsMarker(v)) {
      if (v == kStrokeEnd) ++s.markers;
      pointsInRun = false;
      continue;
    }
    // Between markers, values alternate x then y, counted across the whole first frame.
    if (coordinate++ % 2 == 0) {
      s.min_x = std::min(s.min_x, v);
      s.max_x = std::max(s.max_x, v);
      ++s.points;
      if (!pointsInRun) ++s.strokes;
      pointsInRun = true;
    } else {
      s.min_y = std::min(s.min_y, v);
      s.max_y = std::max(s.max_y, v);
    }
  }
  if (s.points == 0) s.min_x = s.max_x = s.min_y = s.max_y = 0;
  return s;
}

DrawingStats Measure(const CompiledDrawing& drawing) {
  // Counted from the runs themselves, so that comparing it with what a reader
  // finds in the bytes checks the writer.
  DrawingStats s;
  s.width = drawing.width;
  s.height = drawing.height;
  s.frames = 1;
  s.min_x = s.min_y = std::numeric_limits<std::int32_t>::max();
  s.max_x = s.max_y = std::numeric_limits<std::int32_t>::min();
  bool afterPoint = false;
  for (const Run& run : drawing.runs) {
    if (run.points.empty()) {
      s.markers += run.markers;
      afterPoint = afterPoint && run.markers == 0;
      continue;
    }
    if (afterPoint) ++s.markers;
    ++s.strokes;
    s.points += static_cast<int>(run.points.size());
    for (const CanvasPoint& p : run.points) {
      s.min_x = std::min(s.min_x, p.x);
      s.max_x = std::max(s.max_x, p.x);
      s.min_y = std::min(s.min_y, p.y);
      s.max_y = std::max(s.max_y, p.y);
    }
    afterPoint = true;
  }
  s.values = s.markers + 2 * s.points;
  if (s.points == 0) s.min_x = s.max_x = s.min_y = s.max_y = 0;
  return s;
}

}  // namespace drawing
