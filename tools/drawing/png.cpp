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
  // Each row is fed to deflate straight from the pixels, after its filter byte
  // (none), and the output comes back through a small buffer. A copy of the rows
  // and a zeroed output of the image's size would put two image-sized buffers of
  // fresh pages through the kernel for every captured frame. The bytes are those
  // of a one-shot compress2.
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) throw std::runtime_error("PNG compression failed");
  std::vector<std::uint8_t> packed;
  std::uint8_t chunk[64 * 1024];
  const auto pump = [&](const std::uint8_t* in, std::size_t size, int flush) {
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = chunk;
      stream.avail_out = sizeof chunk;
      if (deflate(&stream, flush) == Z_STREAM_ERROR) {
        deflateEnd(&stream);
        throw std::runtime_error("PNG compression failed");
      }
      packed.insert(packed.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (stream.avail_out == 0);
  };
  const std::uint8_t filterNone = 0;
  for (int y = 0; y < height; ++y) {
    pump(&filterNone, 1, Z_NO_FLUSH);
    pump(pixels.data() + row * static_cast<std::size_t>(y), row, Z_NO_FLUSH);
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);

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
