// The embedded dialog picture and icon, as the build made them.
#include "setup/dialog_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/resources.h"

namespace {

TEST(DialogPicture, IsA625By500UncompressedBitmapOfLineArt) {
  const auto bytes = platform::FindResource("BMP_SETUP");
  // The exact byte count of the embedded resource.
  EXPECT_EQ(bytes.size(), 938054u);
  const RgbPicture picture = DecodeBitmap(bytes);
  ASSERT_EQ(picture.width, 625);
  ASSERT_EQ(picture.height, 500);
  // Drawn lines, not a flat colour: many shades, and dark ink somewhere.
  std::set<unsigned> colours;
  std::size_t ink = 0;
  for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
    // Packs each RGB triple into one 24-bit key so distinct colours can be counted.
    colours.insert(picture.rgb[i] << 16 | picture.rgb[i + 1] << 8 | picture.rgb[i + 2]);
    // A pixel counts as ink when its channels sum below 300, out of a possible 765.
    if (picture.rgb[i] + picture.rgb[i + 1] + picture.rgb[i + 2] < 300) ++ink;
  }
  EXPECT_GT(colours.size(), 100u);
  EXPECT_GT(ink, 2000u);
}

TEST(DialogPicture, IconIsASmallBitmapWithInk) {
  const RgbPicture icon = DecodeBitmap(platform::FindResource("ICONEN"));
  EXPECT_EQ(icon.width, 48);
  EXPECT_EQ(icon.height, 48);
  std::size_t ink = 0;
  for (std::size_t i = 0; i < icon.rgb.size(); i += 3)
    if (icon.rgb[i] + icon.rgb[i + 1] + icon.rgb[i + 2] < 300) ++ink;
  EXPECT_GT(ink, 50u);
}

TEST(DialogPicture, RefusesWhatItCannotShow) {
  const RgbPicture good = DecodeBitmap(platform::FindResource("ICONEN"));
  // A mutable copy, so damaged variants can be built from it.
  const auto bytes = platform::FindResource("ICONEN");
  std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
  // Dropping the last 10 bytes leaves the pixel data short, which must raise PictureError.
  std::vector<std::uint8_t> truncated(copy.begin(), copy.end() - 10);
  EXPECT_THROW(DecodeBitmap(truncated), PictureError);
  std::vector<std::uint8_t> compressed = copy;
  // Offset 30 is the compression field of the bitmap's info header.
  compressed[30] = 1;  // run-length encoded
  EXPECT_THROW(DecodeBitmap(compressed), PictureError);
  // Rows stored top-down (negative height) read the same picture.
  std::vector<std::uint8_t> topDown = copy;
  // 48 pixels at 3 bytes make 144 bytes per row, a multiple of 4, so rows carry no padding. Pixel
  // data starts after the 14-byte file header and the 40-byte info header.
  const std::size_t stride = 48 * 3, at = 54;
  for (int y = 0; y < 48; ++y)
    std::copy_n(copy.begin() + at + (47 - y) * stride, stride, topDown.begin() + at + y * stride);
  const std::int32_t negative = -48;
  // Offset 22 holds the height, and a negative value marks the rows as top-down.
  std::memcpy(topDown.data() + 22, &negative, 4);
  EXPECT_EQ(DecodeBitmap(topDown).rgb, good.rgb);
}

}  // namespace
