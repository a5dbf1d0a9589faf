// Hershey faces as Debian ships them, and lettering set from them.

#include "tools/drawing/lettering.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/drawing/compile.h"
#include "tools/drawing/hershey.h"

namespace {

using namespace drawing;

// A face of 95 glyphs: every character a blank 10 units wide except 'I', a
// bar with a pen-up in it, 'L', and 'U', a dash on the baseline.
std::string TinyFace() {
  std::string text;
  for (int c = 32; c <= 126; ++c) {
    if (c == 'I')
      text += "12345  6MWRFRM RRPR[\n";  // x -5..5; (0,-12)-(0,-5), (0,-2)-(0,9)
    else if (c == 'L')
      text += "12345  4MWNFN[V[\n";  // (-4,-12)-(-4,9)-(4,9)
    else if (c == 'U')
      text += "12345  3MWN[V[\n";  // (-4,9)-(4,9), along the baseline
    else
      text += "12345  1MW\n";
  }
  return text;
}

TEST(HersheyFont, ReadsBoundsStrokesAndPenUps) {
  const HersheyFont font = HersheyFont::Parse(TinyFace(), "tiny");
  const Glyph& bar = font.For('I');
  EXPECT_EQ(bar.left, -5);
  EXPECT_EQ(bar.right, 5);
  ASSERT_EQ(bar.strokes.size(), 2u);
  EXPECT_EQ(bar.strokes[0][0].y, -12);
  EXPECT_EQ(bar.strokes[1][1].y, 9);
  EXPECT_TRUE(font.For(' ').strokes.empty());
  // Characters the face lacks fall back to '?', which here is blank.
  EXPECT_TRUE(font.For('\x01').strokes.empty());
  EXPECT_THROW(HersheyFont::Parse("12345  1MW\n", "short"), FontError);
}

TEST(HersheyFont, DebiansFacesLoad) {
  for (const char* face : {"futural", "scripts"}) {
    const HersheyFont font = HersheyFont::Load(std::string(kDefaultFontDir) + "/" + face + ".jhf");
    EXPECT_FALSE(font.For('A').strokes.empty()) << face;
    EXPECT_LT(font.For('A').left, font.For('A').right) << face;
  }
  EXPECT_THROW(HersheyFont::Load("/no/such/face.jhf"), FontError);
}

TEST(Lettering, SetsSizeBaselineAndAlignment) {
  const HersheyFont font = HersheyFont::Parse(TinyFace(), "tiny");
  Rng rng(1);
  TextStyle style;
  style.size = 21.0;  // one pixel a font unit
  style.align = 'c';
  const auto strokes = SetText(font, "LL", {100, 50}, style, rng);
  ASSERT_EQ(strokes.size(), 2u);
  // Two letters 10 wide, centred on x = 100: the first starts at 90.
  EXPECT_NEAR(strokes[0][0].x, 91, 1e-9);
  EXPECT_NEAR(strokes[0][0].y, 50 - 21, 1e-9);  // cap top
  EXPECT_NEAR(strokes[0][1].y, 50, 1e-9);       // baseline
  EXPECT_NEAR(strokes[1][2].x, 109, 1e-9);
}

TEST(Lettering, JoinsStrokesThatMeetAndKeepsLettersIndependent) {
  const HersheyFont font = HersheyFont::Parse(TinyFace(), "tiny");
  TextStyle style;
  style.size = 21.0;
  style.join = 3.0;
  Rng rng(1);
  // A dash ends 2 units before the next one starts: they join. An 'L' starts
  // at the top, far from the dash's end, and stays a stroke of its own.
  EXPECT_EQ(SetText(font, "UU", {0, 50}, style, rng).size(), 1u);
  EXPECT_EQ(SetText(font, "UUL", {0, 50}, style, rng).size(), 2u);

  style.join = 0.0;
  style.turn = 10;
  style.scale = 0.2;
  style.shift = 5;
  Rng a(3), b(3);
  const auto one = SetText(font, "LLI", {0, 50}, style, a);
  const auto two = SetText(font, "LLL", {0, 50}, style, b);
  ASSERT_EQ(one.size(), 4u);
  // Changing the last letter leaves the first two where they were.
  for (std::size_t s = 0; s < 2; ++s)
    for (std::size_t p = 0; p < one[s].size(); ++p) {
      EXPECT_EQ(one[s][p].x, two[s][p].x);
      EXPECT_EQ(one[s][p].y, two[s][p].y);
    }
  // And each letter is off the straight line somewhere.
  EXPECT_NE(one[0][1].y, 50.0);
}

}  // namespace
