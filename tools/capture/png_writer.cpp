#include "tools/capture/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char type[4],
              std::span<const std::uint8_t> data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgb) {
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  if (width <= 0 || height <= 0 || rgb.size() != row * height) {
    throw std::invalid_argument("EncodePng: pixel data does not match the size");
  }
  // Every row gets filter type 0 (none); deflate does the rest. The rows go to
  // deflate straight from the pixels, and its output through a small buffer: a
  // copy of the rows and a zeroed output of the frame's size put 12 MB of fresh
  // pages a frame through the kernel at 1920 x 1080. The bytes are the same.
  z_stream stream{};
  if (deflateInit(&stream, 6) != Z_OK) throw std::runtime_error("EncodePng: deflate failed");
  std::vector<std::uint8_t> packed;
  std::uint8_t chunk[64 * 1024];
  const auto pump = [&](const std::uint8_t* in, std::size_t size, int flush) {
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = chunk;
      stream.avail_out = sizeof chunk;
      const int result = deflate(&stream, flush);
      if (result == Z_STREAM_ERROR) {
        deflateEnd(&stream);
        throw std::runtime_error("EncodePng: deflate failed");
      }
      packed.insert(packed.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    } while (stream.avail_out == 0);
  };
  const std::uint8_t filterNone = 0;
  for (int y = 0; y < height; ++y) {
    pump(&filterNone, 1, Z_NO_FLUSH);
    pump(rgb.data() + y * row, row, Z_NO_FLUSH);
  }
  pump(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);

  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(),
                {8, 2, 0, 0, 0});  // 8 bits, truecolour, deflate, no filter set, no interlace

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

void WritePng(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb) {
  const std::vector<std::uint8_t> png = EncodePng(width, height, rgb);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("Cannot write " + path);
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error("Cannot write " + path);
}
