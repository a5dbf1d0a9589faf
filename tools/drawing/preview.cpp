/*
 * Rasterises a compiled animation for checking by eye. RenderPreview decodes the strokes, sizes
 * the image to the canvas or to the farthest point beyond it, outlines the canvas, then draws each
 * stroke as soft round-capped segments in a hue chosen by its index. Segment blends with a
 * per-channel maximum, so overlaps never darken and the order of drawing does not change the
 * result.
 */
#include "tools/drawing/preview.h"

#include <algorithm>
#include <cmath>

#include "tools/drawing/anim_file.h"

namespace drawing {
namespace {

struct Rgb {
  double r, g, b;
};

// Soft-edged round-capped segment, blended by keeping the brighter value.
void Segment(Image& img, double ax, double ay, double bx, double by, double radius, Rgb c) {
  // The box is the segment's bounds widened by the radius plus one pixel, then clipped to the
  // image; parts outside the image draw nothing.
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - radius - 1)));
  const int x1 =
      std::min(img.width - 1, static_cast<int>(std::ceil(std::max(ax, bx) + radius + 1)));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - radius - 1)));
  const int y1 =
      std::min(img.height - 1, static_cast<int>(std::ceil(std::max(ay, by) + radius + 1)));
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5 - ax, py = y + 0.5 - ay;
      // t projects the pixel centre onto the segment, clamped to its ends, which rounds the caps.
      // A zero-length segment becomes a dot.
      const double t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
      const double d = std::hypot(px - t * dx, py - t * dy);
      // Coverage falls from 1 to 0 across one pixel at the edge; a pixel centre at distance radius
      // gets 0.5.
      const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      std::uint8_t* p = &img.rgb[(static_cast<std::size_t>(y) * img.width + x) * 3];
      const double v[3] = {c.r, c.g, c.b};
      for (int k = 0; k < 3; ++k)
        p[k] = std::max(p[k], static_cast<std::uint8_t>(std::lround(255 * cover * v[k])));
    }
  }
}

// Hues spread by the golden angle, so neighbouring strokes differ.
Rgb StrokeColour(std::size_t index) {
  // h lies in [0, 6). Its whole part picks one of six sectors and f the place within it, and
  // channels stay between 0.45 and 1, so every hue is light on black. Example: index 1 gives h of
  // about 2.29, sector 2, with green full and blue about 0.61.
  const double h = std::fmod(static_cast<double>(index) * 0.381966, 1.0) * 6.0;
  const double f = h - std::floor(h);
  const double lo = 0.45, hi = 1.0, up = lo + (hi - lo) * f, down = hi - (hi - lo) * f;
  switch (static_cast<int>(h)) {
    case 0:
      return {hi, up, lo};
    case 1:
      return {down, hi, lo};
    case 2:
      return {lo, hi, up};
    case 3:
      return {lo, down, hi};
    case 4:
      return {up, lo, hi};
    default:
      return {hi, lo, down};
  }
}

}  // namespace

Image RenderPreview(std::span<const std::uint8_t> animation, int pixelsPerUnit, bool asShown) {
  std::int32_t width = 0, height = 0;
  const auto strokes = DecodeStrokes(animation, &width, &height);
  // The image size starts at the canvas and only grows, so the whole outline always fits.
  std::int32_t maxX = width, maxY = height;
  for (const auto& s : strokes)
    for (const auto& p : s) {
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  const int margin = 8;
  const double k = pixelsPerUnit;
  // asShown narrows x by height / width. Example: a 200x100 canvas at 2 pixels per unit draws x at
  // 1 pixel per unit, so the canvas appears 200 by 200.
  const double kx = asShown && width > 0 ? k * height / width : k;
  Image img;
  img.width = static_cast<int>(maxX * kx) + 2 * margin;
  img.height = static_cast<int>(maxY * k) + 2 * margin;
  img.rgb.assign(static_cast<std::size_t>(img.width) * img.height * 3, 0);
  auto X = [&](double x) { return margin + x * kx; };
  auto Y = [&](double y) { return margin + y * k; };

  const Rgb grey{0.25, 0.25, 0.25};
  Segment(img, X(0), Y(0), X(width), Y(0), 0.5, grey);
  Segment(img, X(width), Y(0), X(width), Y(height), 0.5, grey);
  Segment(img, X(width), Y(height), X(0), Y(height), 0.5, grey);
  Segment(img, X(0), Y(height), X(0), Y(0), 0.5, grey);

  // The pen radius follows the scale, with a floor of one pixel; the start dot is 1.8 times that.
  const double radius = std::max(1.0, k * 0.9);
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    const Rgb c = StrokeColour(i);
    const auto& s = strokes[i];
    // A zero-length segment at the first point marks where the pen comes down.
    Segment(img, X(s[0].x), Y(s[0].y), X(s[0].x), Y(s[0].y), radius * 1.8, c);
    for (std::size_t j = 1; j < s.size(); ++j)
      Segment(img, X(s[j - 1].x), Y(s[j - 1].y), X(s[j].x), Y(s[j].y), radius, c);
  }
  return img;
}

}  // namespace drawing
