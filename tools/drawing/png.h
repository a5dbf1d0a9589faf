#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drawing {

// An 8-bit RGB image, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

// The same with straight (not premultiplied) alpha after each pixel's RGB.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Writes the image as a PNG (one IDAT, zlib-compressed); throws on I/O failure.
void WritePng(const Image& image, const std::string& path);
void WritePng(const RgbaImage& image, const std::string& path);

}  // namespace drawing
