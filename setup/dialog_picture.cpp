/*
 * Decodes a 24-bit uncompressed Windows bitmap held in memory into top-down RGB rows, checking the
 * headers, the size limits and the byte count before copying any pixel; U32 and U16 read
 * little-endian fields at fixed header offsets.
 */
#include "setup/dialog_picture.h"

namespace {

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  // The top byte is widened to 32 bits before its 24-bit shift, so the shift is done on an
  // unsigned value rather than a promoted int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

RgbPicture DecodeBitmap(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeaders = 14 + 40;
  if (bytes.size() < kHeaders || bytes[0] != 'B' || bytes[1] != 'M')
    throw PictureError("not a Windows bitmap");
  const std::uint32_t pixelsAt = U32(bytes, 10);
  const auto width = static_cast<std::int32_t>(U32(bytes, 18));
  const auto height = static_cast<std::int32_t>(U32(bytes, 22));
  if (U16(bytes, 28) != 24 || U32(bytes, 30) != 0)
    throw PictureError("bitmap is not 24-bit uncompressed");
  // A negative height means the rows are stored top-down.
  const bool bottomUp = height > 0;
  const std::int32_t rows = bottomUp ? height : -height;
  if (width <= 0 || width > 16384 || rows == 0 || rows > 16384)
    throw PictureError("bitmap size out of range");
  // Each stored row is padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up
  // to 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  if (pixelsAt > bytes.size() || bytes.size() - pixelsAt < stride * static_cast<std::size_t>(rows))
    throw PictureError("bitmap is truncated");

  RgbPicture picture{width, rows, std::vector<std::uint8_t>(std::size_t(width) * rows * 3)};
  for (std::int32_t y = 0; y < rows; ++y) {
    // Bottom-up files keep the picture's top row last, so output row 0 reads stored row rows - 1.
    const std::size_t stored = static_cast<std::size_t>(bottomUp ? rows - 1 - y : y);
    const std::uint8_t* in = bytes.data() + pixelsAt + stored * stride;
    std::uint8_t* out = picture.rgb.data() + std::size_t(y) * width * 3;
    for (std::int32_t x = 0; x < width; ++x, in += 3, out += 3) {
      out[0] = in[2];  // stored blue, green, red
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return picture;
}
