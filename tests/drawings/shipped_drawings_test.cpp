// The twelve drawings as the executable embeds them: loadable by the show's
// loader, in the exact layout the format promises, and close to the design's
// figures, so that they look and cost what the choreography was made for.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "anim/punkt_rita_ani.h"
#include "platform/resources.h"
#include "tools/punktrita/frame_stats.h"

namespace {

struct Shipped {
  const char* name;
  std::int32_t width, height;
  int strokes, points;
  std::uint32_t xmin, xmax, ymin, ymax;
  int leadingMarkers;   // stroke-end markers before the first point
  int trailingMarkers;  // stroke-end markers right before the frame-end marker
};

// The design's figures for each drawing.
const Shipped kShipped[] = {
    {"ANIMS_ADEMOBY", 512, 512, 42, 135, 23, 452, 20, 336, 0, 0},
    {"ANIMS_BAA", 256, 256, 12, 71, 63, 211, 57, 145, 0, 0},
    {"ANIMS_BLOMMA", 512, 512, 3, 72, 87, 421, 98, 510, 0, 18},
    {"ANIMS_CREDITS", 512, 512, 96, 369, 18, 498, 2, 429, 1, 0},
    {"ANIMS_FARLITET", 256, 256, 26, 404, 23, 215, 23, 238, 0, 0},
    {"ANIMS_VOSTREL", 512, 512, 11, 55, 31, 500, 5, 372, 1, 0},
    {"ANIMS_GETEN", 400, 300, 18, 181, 44, 486, 36, 289, 0, 0},
    {"ANIMS_GREETS", 512, 512, 213, 731, 16, 500, 9, 506, 1, 0},
    {"ANIMS_KATT", 512, 512, 41, 215, 0, 497, 15, 493, 0, 0},
    {"ANIMS_NAKENTJEJ", 512, 512, 35, 395, 79, 496, 0, 511, 0, 0},
    {"ANIMS_BRASMO", 512, 512, 7, 111, 15, 483, 42, 160, 0, 0},
    {"ANIMS_BRASMOLOGO", 512, 512, 32, 115, 23, 501, 34, 354, 0, 0},
};

std::int32_t ValueAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | bytes[offset + static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(u);
}

// Within a quarter of the design's figure.
void ExpectNear(const char* what, double actual, double wanted) {
  EXPECT_LE(std::abs(actual - wanted), 0.25 * wanted)
      << what << " " << actual << ", design " << wanted;
}

// A range end may move by a quarter of the range's span.
void ExpectRange(const char* what, std::uint32_t lo, std::uint32_t hi, std::uint32_t wantLo,
                 std::uint32_t wantHi) {
  const double slack = 0.25 * (static_cast<double>(wantHi) - wantLo);
  EXPECT_LE(std::abs(static_cast<double>(lo) - wantLo), slack)
      << what << " from " << lo << ", design " << wantLo;
  EXPECT_LE(std::abs(static_cast<double>(hi) - wantHi), slack)
      << what << " to " << hi << ", design " << wantHi;
}

class ShippedDrawing : public testing::TestWithParam<Shipped> {};

TEST_P(ShippedDrawing, LoadsWithTheDesignsLayoutAndFigures) {
  const Shipped& want = GetParam();
  const std::span<const std::uint8_t> bytes = platform::FindResource(want.name);
  ASSERT_GE(bytes.size(), 40u);

  // Header: offset 32, canvas, 12 zero bytes, the double 1.0.
  EXPECT_EQ(ValueAt(bytes, 0), 32);
  EXPECT_EQ(ValueAt(bytes, 4), want.width);
  EXPECT_EQ(ValueAt(bytes, 8), want.height);
  const std::uint8_t tail[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  EXPECT_EQ(std::memcmp(bytes.data() + 12, tail, sizeof tail), 0);
  // Ends exactly with the closing pair.
  EXPECT_EQ(ValueAt(bytes, bytes.size() - 8), -1);
  EXPECT_EQ(ValueAt(bytes, bytes.size() - 4), -1);

  PunktRitaAni ani(want.name, true);
  EXPECT_EQ(ani.Width, want.width);
  EXPECT_EQ(ani.Height, want.height);
  ASSERT_EQ(ani.LastFrame, 0);
  ASSERT_EQ(ani.FrameStarts.size(), 2u);
  EXPECT_EQ(ani.FrameStarts[1], static_cast<std::int32_t>(bytes.size()) - 4);

  const FrameStats stats = CountFrames(ani).at(0);
  ExpectNear("strokes", static_cast<double>(stats.strokes), want.strokes);
  ExpectNear("points", static_cast<double>(stats.points), want.points);
  ExpectRange("x", stats.xmin, stats.xmax, want.xmin, want.xmax);
  ExpectRange("y", stats.ymin, stats.ymax, want.ymin, want.ymax);

  // The empty runs the show's design has at the start and end of the frame.
  int leading = 0;
  while (ValueAt(bytes, 32 + 4 * static_cast<std::size_t>(leading)) == -2) ++leading;
  EXPECT_EQ(leading, want.leadingMarkers);
  int trailing = 0;
  while (ValueAt(bytes, bytes.size() - 12 - 4 * static_cast<std::size_t>(trailing)) == -2)
    ++trailing;
  EXPECT_EQ(trailing, want.trailingMarkers);
}

INSTANTIATE_TEST_SUITE_P(All, ShippedDrawing, testing::ValuesIn(kShipped),
                         [](const testing::TestParamInfo<Shipped>& info) {
                           return std::string(info.param.name);
                         });

TEST(ShippedDrawings, GoatReachesPastItsCanvas) {
  PunktRitaAni goat("ANIMS_GETEN", true);
  EXPECT_GT(CountFrames(goat).at(0).xmax, 400u);
}

}  // namespace
