#include "tools/drawing/png.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace drawing {
namespace {

void PutBE(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
  PutBE(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  PutBE(out, static_cast<std::uint32_t>(crc));
}

// colourType 2 is RGB, 6 is RGB with alpha.
void Write(int width, int height, const std::vector<std::uint8_t>& pixels, int channels,
           std::uint8_t colourType, const std::string& path) {
  const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  if (width <= 0 || height <= 0 || pixels.size() != row * static_cast<std::size_t>(height))
    throw std::runtime_error("PNG pixels do not match the size: " + path);
  std::vector<std::uint8_t> raw;
  raw.reserve((row + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    const auto* begin = pixels.data() + row * static_cast<std::size_t>(y);
    raw.insert(raw.end(), begin, begin + row);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("PNG compression failed");
  packed.resize(packedSize);

  std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBE(header, static_cast<std::uint32_t>(width));
  PutBE(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, colourType, 0, 0, 0});  // 8-bit, deflate, no interlace
  Chunk(file, "IHDR", header);
  Chunk(file, "IDAT", packed);
  Chunk(file, "IEND", {});

  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

void WritePng(const Image& image, const std::string& path) {
  Write(image.width, image.height, image.rgb, 3, 2, path);
}

void WritePng(const RgbaImage& image, const std::string& path) {
  Write(image.width, image.height, image.rgba, 4, 6, path);
}

}  // namespace drawing
