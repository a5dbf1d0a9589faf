#pragma once
// The dialog's picture: an embedded Windows bitmap (24 bits, uncompressed),
// decoded to top-down RGB rows because FLTK 1.3 reads bitmaps only from files.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, top row first
};

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PictureError for anything but an uncompressed 24-bit bitmap that fits
// its bytes.
RgbPicture DecodeBitmap(std::span<const std::uint8_t> bytes);
