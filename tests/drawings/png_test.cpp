// The PNG writer and the preview, read back with zlib.

#include "tools/drawing/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/drawing/anim_file.h"
#include "tools/drawing/preview.h"

namespace {

using namespace drawing;

// Reads four bytes from `at` as a big-endian value, the byte order PNG uses for chunk lengths,
// CRCs and header fields; the caller must keep at + 3 inside the vector.
std::uint32_t BE32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
         std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(Png, ChunksCarryValidCrcsAndThePixels) {
  Image image{3, 2, {}};
  // Three by two RGB pixels need 18 bytes; byte i holds i * 10, so the last one, byte 17, is 170.
  for (int i = 0; i < 18; ++i) image.rgb.push_back(static_cast<std::uint8_t>(i * 10));
  const std::string path = ::testing::TempDir() + "png_test.png";
  WritePng(image, path);
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};

  std::vector<std::uint8_t> idat;
  std::vector<std::string> types;
  // Chunks start after the 8-byte signature; each is a 4-byte length, a 4-byte type, the data and
  // a 4-byte CRC, so 12 bytes plus its length. The walk stops once fewer than 12 bytes remain.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = BE32(file, at);
    const std::string type(file.begin() + static_cast<long>(at) + 4,
                           file.begin() + static_cast<long>(at) + 8);
    types.push_back(type);
    // The CRC covers the type and the data but not the length field, hence the start at at + 4 and
    // the count of length + 4.
    const uLong crc = crc32(0, file.data() + at + 4, length + 4);
    EXPECT_EQ(BE32(file, at + 8 + length), crc) << type;
    // IDAT payloads are joined in order because one zlib stream may be split across several IDAT
    // chunks.
    if (type == "IDAT")
      idat.insert(idat.end(), file.begin() + static_cast<long>(at) + 8,
                  file.begin() + static_cast<long>(at + 8 + length));
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Each row is one filter byte then 3 pixels * 3 bytes, so two rows make 20 bytes.
  std::vector<std::uint8_t> raw(2 * (1 + 9));
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, idat.data(), idat.size()), Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  EXPECT_EQ(raw[0], 0);   // filter byte of row 0
  EXPECT_EQ(raw[1], 0);   // first red
  EXPECT_EQ(raw[10], 0);  // filter byte of row 1
  // Row 1's pixel bytes sit at 11..19 and hold image bytes 9..17, so raw[19] is image byte 17,
  // which is 170.
  EXPECT_EQ(raw[19], 170);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The icons' alpha rides in colour type 6, four bytes a pixel after each row's filter byte.
TEST(Png, RgbaKeepsTheAlphaOfEachPixel) {
  // Two by two RGBA is 16 bytes, one alpha after each RGB triple.
  RgbaImage image{2, 2, {10, 20, 30, 0, 40, 50, 60, 255, 70, 80, 90, 128, 1, 2, 3, 4}};
  const std::string path = ::testing::TempDir() + "png_rgba_test.png";
  WritePng(image, path);
  const std::vector<std::uint8_t> file = ReadFile(path);
  // Signature 8 + IHDR (4 length, 4 type, 13 data, 4 CRC) ends at 33, so width is at 16, bit depth
  // at 24, colour type at 25, and the IDAT length at 33 with its data from 41.
  ASSERT_GT(file.size(), 33u + 8u);
  EXPECT_EQ(BE32(file, 16), 2u);  // width
  EXPECT_EQ(file[24], 8);         // bit depth
  EXPECT_EQ(file[25], 6);         // RGB with alpha
  const std::uint32_t idatLength = BE32(file, 33);
  std::vector<std::uint8_t> raw(2 * (1 + 8));
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, file.data() + 41, idatLength), Z_OK);
  EXPECT_EQ(raw, (std::vector<std::uint8_t>{0, 10, 20, 30, 0, 40, 50, 60, 255,  //
                                            0, 70, 80, 90, 128, 1, 2, 3, 4}));
}

TEST(Png, RefusesPixelsThatDoNotFillTheSize) {
  const std::string path = ::testing::TempDir() + "png_short_test.png";
  // RGB needs 2 * 2 * 3 = 12 bytes and RGBA 16; a 0 by 0 image is refused even though its empty
  // pixels match its size.
  EXPECT_THROW(WritePng(Image{2, 2, std::vector<std::uint8_t>(11)}, path), std::runtime_error);
  EXPECT_THROW(WritePng(RgbaImage{2, 2, std::vector<std::uint8_t>(12)}, path), std::runtime_error);
  EXPECT_THROW(WritePng(Image{0, 0, {}}, path), std::runtime_error);
}

TEST(Preview, GrowsToShowPointsOffTheCanvasAndLightsTheStrokes) {
  CompiledDrawing d;
  d.width = 20;
  d.height = 10;
  drawing::Run run;
  run.points = {{2, 5}, {30, 5}};  // reaches past the right edge
  d.runs.push_back(run);
  // A point at x = 30 widens the image to 30 units; at scale 2 with 8 pixels of margin on each
  // side that is 30 * 2 + 16 = 76.
  const Image image = RenderPreview(Encode(d), 2);
  EXPECT_EQ(image.width, 30 * 2 + 16);
  EXPECT_EQ(image.height, 10 * 2 + 16);
  // Sums the RGB bytes of one pixel; pixels are stored row by row, three bytes each.
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
    return p[0] + p[1] + p[2];
  };
  // Canvas x = 25, y = 5 lands on pixel (8 + 50, 8 + 10), on the stroke yet past the canvas's
  // 20-unit width.
  EXPECT_GT(at(8 + 25 * 2, 8 + 5 * 2), 200);  // on the stroke, off the canvas
  EXPECT_EQ(at(8 + 10 * 2, 8 + 2 * 2), 0);    // inside the canvas, away from it

  // As the show draws it, the 20 x 10 canvas becomes a square.
  const Image shown = RenderPreview(Encode(d), 2, true);
  // Horizontal scale drops to 1 while vertical stays 2, so the 20 by 10 canvas covers 20 by 20
  // pixels.
  EXPECT_EQ(shown.width, 30 * 1 + 16);
  EXPECT_EQ(shown.height, 10 * 2 + 16);
}

}  // namespace
