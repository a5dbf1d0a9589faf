// Makes the setup dialog's picture (625 x 500, 24-bit uncompressed bitmap) and
// the window icon from the show's own line drawings, given as files in the
// animation format. Without drawings it draws line art of its own, so that the
// build works before the drawings exist.
//
//   vostrel_picture BITMAP_OUT ICON_OUT [NAME=FILE ...]
//   vostrel_picture --icons DIR [NAME=FILE ...]
//
// The second form writes the desktop's icon as DIR/vostrel-SIZE.png at the
// sizes of the hicolor icon theme: the window icon's cat on a rounded tile of
// paper, transparent around it, so it reads on light and dark panels alike.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/drawing/anim_file.h"
#include "tools/drawing/png.h"

namespace {

struct Point {
  double x, y;
};
using Stroke = std::vector<Point>;
using Drawing = std::vector<Stroke>;

struct Rgb {
  double r, g, b;
};

// The first frame of an animation resource: header (first-frame offset,
// canvas width, height), then coordinates with -2 ending strokes, -1 the frame.
Drawing ReadDrawing(const std::string& path) {
  const std::vector<std::uint8_t> bytes = tools::ReadBoundedFile(path, drawing::kAnimationFile);
  auto value = [&](std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error(path + ": truncated");
    return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  };
  Drawing drawing(1);
  std::vector<std::int32_t> pending;
  for (std::size_t at = static_cast<std::size_t>(value(0));; at += 4) {
    const std::int32_t v = value(at);
    if (v >= 0) {
      pending.push_back(v);
      if (pending.size() == 2) {
        drawing.back().push_back({double(pending[0]), double(pending[1])});
        pending.clear();
      }
    } else if (v == -2) {
      drawing.emplace_back();
    } else if (v == -1) {
      break;
    }
  }
  std::erase_if(drawing, [](const Stroke& s) { return s.size() < 2; });
  return drawing;
}

// Line art of our own, for builds without the drawings: a rose, a spiral, a
// wave and a star, each as one or more polylines.
std::map<std::string, Drawing> OwnLineArt() {
  const double pi = 3.14159265358979;
  std::map<std::string, Drawing> art;
  Stroke rose, spiral, wave, star;
  for (int i = 0; i <= 720; ++i) {
    const double t = i * pi / 360, r = 200 * std::cos(4 * t);
    rose.push_back({256 + r * std::cos(t), 256 + r * std::sin(t)});
  }
  for (int i = 0; i <= 600; ++i) {
    const double t = i * 6 * pi / 600, r = 4 + 36 * t / pi;
    spiral.push_back({256 + r * std::cos(t), 256 + r * std::sin(t)});
  }
  for (int i = 0; i <= 400; ++i) {
    const double x = i * 512.0 / 400;
    wave.push_back({x, 256 + 60 * std::sin(x / 40) * std::cos(x / 170)});
  }
  for (int i = 0; i <= 5; ++i) {
    const double t = -pi / 2 + i * 4 * pi / 5;
    star.push_back({256 + 220 * std::cos(t), 256 + 220 * std::sin(t)});
  }
  art["ROSE"] = {rose};
  art["SPIRAL"] = {spiral};
  art["WAVE"] = {wave};
  art["STAR"] = {star};
  return art;
}

class Canvas {
 public:
  Canvas(int width, int height, Rgb paper)
      : width_(width), height_(height), pixels_(std::size_t(width) * height, paper) {}

  // Draws the drawing's strokes fitted (by the bounding box of its points) into
  // the rectangle, with round-ended anti-aliased lines.
  void Draw(const Drawing& drawing, double left, double top, double w, double h, double lineWidth,
            Rgb ink) {
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const Stroke& s : drawing)
      for (const Point& p : s) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
    if (maxX < minX) return;
    const double scale = std::min(w / std::max(1.0, maxX - minX), h / std::max(1.0, maxY - minY));
    const double offX = left + (w - (maxX - minX) * scale) / 2 - minX * scale;
    const double offY = top + (h - (maxY - minY) * scale) / 2 - minY * scale;
    std::vector<float> coverage(pixels_.size(), 0.0f);
    for (const Stroke& s : drawing)
      for (std::size_t i = 1; i < s.size(); ++i)
        Segment(coverage, {offX + s[i - 1].x * scale, offY + s[i - 1].y * scale},
                {offX + s[i].x * scale, offY + s[i].y * scale}, lineWidth / 2);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      const double a = coverage[i];
      pixels_[i] = {pixels_[i].r + (ink.r - pixels_[i].r) * a,
                    pixels_[i].g + (ink.g - pixels_[i].g) * a,
                    pixels_[i].b + (ink.b - pixels_[i].b) * a};
    }
  }

  // A 24-bit uncompressed Windows bitmap, rows bottom-up, each padded to 4 bytes.
  void WriteBitmap(const std::string& path) const {
    const std::uint32_t stride = (std::uint32_t(width_) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = stride * std::uint32_t(height_);
    std::vector<std::uint8_t> out;
    auto u16 = [&](std::uint32_t v) { out.push_back(v & 0xFF), out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    out.push_back('B'), out.push_back('M');
    u32(54 + imageSize), u32(0), u32(54);
    u32(40), u32(std::uint32_t(width_)), u32(std::uint32_t(height_)), u16(1), u16(24), u32(0);
    u32(imageSize), u32(3780), u32(3780), u32(0), u32(0);  // 96 dpi
    for (int y = height_ - 1; y >= 0; --y) {
      for (int x = 0; x < width_; ++x) {
        const Rgb& p = pixels_[std::size_t(y) * width_ + x];
        out.push_back(Byte(p.b)), out.push_back(Byte(p.g)), out.push_back(Byte(p.r));
      }
      for (std::uint32_t pad = std::uint32_t(width_) * 3; pad < stride; ++pad) out.push_back(0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
  }

  // The picture with the alpha of each pixel from `alpha`, 0 to 1.
  drawing::RgbaImage WithAlpha(const std::vector<double>& alpha) const {
    drawing::RgbaImage image{width_, height_, {}};
    image.rgba.reserve(pixels_.size() * 4);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      const Rgb& p = pixels_[i];
      image.rgba.insert(image.rgba.end(), {Byte(p.r), Byte(p.g), Byte(p.b), Byte(alpha[i])});
    }
    return image;
  }

  // A soft wash of colour from top to bottom, under everything.
  void Wash(Rgb top, Rgb bottom) {
    for (int y = 0; y < height_; ++y) {
      const double t = double(y) / (height_ - 1);
      for (int x = 0; x < width_; ++x)
        pixels_[std::size_t(y) * width_ + x] = {top.r + (bottom.r - top.r) * t,
                                                top.g + (bottom.g - top.g) * t,
                                                top.b + (bottom.b - top.b) * t};
    }
  }

 private:
  static std::uint8_t Byte(double v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  }

  void Segment(std::vector<float>& coverage, Point a, Point b, double radius) {
    const int x0 = std::max(0, int(std::floor(std::min(a.x, b.x) - radius - 1)));
    const int x1 = std::min(width_ - 1, int(std::ceil(std::max(a.x, b.x) + radius + 1)));
    const int y0 = std::max(0, int(std::floor(std::min(a.y, b.y) - radius - 1)));
    const int y1 = std::min(height_ - 1, int(std::ceil(std::max(a.y, b.y) + radius + 1)));
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
        const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(px - t * dx, py - t * dy);
        const float c = float(std::clamp(radius + 0.5 - d, 0.0, 1.0));
        float& cell = coverage[std::size_t(y) * width_ + x];
        cell = std::max(cell, c);
      }
  }

  int width_, height_;
  std::vector<Rgb> pixels_;
};

// Coverage of a square tile with rounded corners, inset by `margin` on every
// side, anti-aliased over one pixel.
std::vector<double> RoundedTile(int size, double margin, double radius) {
  std::vector<double> alpha(std::size_t(size) * size);
  const double lo = margin + radius, hi = size - margin - radius;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double dx = std::max({lo - px, 0.0, px - hi}), dy = std::max({lo - py, 0.0, py - hi});
      alpha[std::size_t(y) * size + x] = std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
    }
  return alpha;
}

void WriteIcons(const std::string& dir, const Drawing& cat) {
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const double margin = size / 32.0, pad = size / 8.0;
    Canvas icon(size, size, {1.0, 0.98, 0.93});
    icon.Draw(cat, pad, pad, size - 2 * pad, size - 2 * pad, std::max(1.1, size / 36.0),
              {0.10, 0.10, 0.16});
    drawing::WritePng(icon.WithAlpha(RoundedTile(size, margin, size / 6.0)),
                      dir + "/vostrel-" + std::to_string(size) + ".png");
  }
}

const Drawing& Pick(const std::map<std::string, Drawing>& drawings, const std::string& name,
                    const std::string& fallback) {
  const auto it = drawings.find(name);
  return it != drawings.end() ? it->second : drawings.at(fallback);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 3)
      throw std::runtime_error(
          "usage: vostrel_picture BITMAP_OUT ICON_OUT [NAME=FILE...]\n"
          "       vostrel_picture --icons DIR [NAME=FILE...]");
    std::map<std::string, Drawing> drawings;
    for (int i = 3; i < argc; ++i) {
      const std::string arg = argv[i];
      const auto eq = arg.find('=');
      if (eq == std::string::npos) throw std::runtime_error("expected NAME=FILE: " + arg);
      drawings[arg.substr(0, eq)] = ReadDrawing(arg.substr(eq + 1));
    }
    const bool own = drawings.empty();
    if (own) drawings = OwnLineArt();
    if (std::string(argv[1]) == "--icons") {
      WriteIcons(argv[2], Pick(drawings, "ANIMS_KATT", "ROSE"));
      return 0;
    }

    // The dialog's controls sit at x 112..385, y 192..332: the drawings keep
    // around them, and the band behind them stays light.
    Canvas picture(625, 500, {1, 1, 1});
    picture.Wash({1.0, 0.98, 0.93}, {0.93, 0.95, 1.0});
    const Rgb ink{0.10, 0.10, 0.16}, red{0.70, 0.12, 0.10}, blue{0.15, 0.25, 0.55};
    const Rgb green{0.15, 0.42, 0.22};
    picture.Draw(Pick(drawings, "ANIMS_VOSTREL", own ? "WAVE" : "ANIMS_BRASMOLOGO"), 40, 14, 545,
                 160, 3.0, ink);
    picture.Draw(Pick(drawings, "ANIMS_KATT", "ROSE"), 410, 190, 200, 220, 2.2, blue);
    picture.Draw(Pick(drawings, "ANIMS_BLOMMA", "SPIRAL"), 8, 200, 96, 240, 2.0, green);
    picture.Draw(Pick(drawings, "ANIMS_BRASMO", "STAR"), 140, 352, 260, 120, 2.4, red);
    if (drawings.contains("ANIMS_GETEN"))
      picture.Draw(drawings.at("ANIMS_GETEN"), 450, 420, 160, 72, 1.8, ink);
    picture.WriteBitmap(argv[1]);

    Canvas icon(48, 48, {1, 1, 1});
    icon.Draw(Pick(drawings, "ANIMS_KATT", "ROSE"), 3, 3, 42, 42, 2.6, ink);
    icon.WriteBitmap(argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostrel_picture: %s\n", e.what());
    return 1;
  }
}
