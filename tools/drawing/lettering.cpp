/*
 * Lays out a string in a Hershey face. It first sums the scaled advances to find where the line
 * starts for the chosen alignment. It then places each glyph's strokes with a random turn, size
 * and baseline lift per letter, and merges a stroke into the previous one when their ends nearly
 * touch. Three draws per character come from rng, in text order.
 */
#include "tools/drawing/lettering.h"

namespace drawing {

std::vector<Polyline> SetText(const HersheyFont& font, const std::string& text, Point at,
                              const TextStyle& style, Rng& rng) {
  const double unit = style.size / HersheyFont::kCapHeight;
  const double across = unit * style.width;
  double total = 0.0;
  for (char c : text) total += (font.For(c).right - font.For(c).left) * across + style.spacing;
  if (!text.empty()) total -= style.spacing;
  // Example: advances of 20 and 30 with spacing 4 give a total of 54, and align 'c' starts the pen
  // at x - 27. Any align other than 'c' or 'r' sets the text from the left.
  double pen = at.x - (style.align == 'c' ? total / 2.0 : style.align == 'r' ? total : 0.0);

  std::vector<Polyline> strokes;
  for (char c : text) {
    const Glyph& glyph = font.For(c);
    // Each letter gets its own small mistake, drawn even for blanks so that
    // changing one letter leaves the others as they were.
    const double turn = rng.Signed() * style.turn;
    const double grow = 1.0 + rng.Signed() * style.scale;
    const double lift = rng.Signed() * style.shift;
    const double advance = (glyph.right - glyph.left) * across;
    // Letters turn about their middle, half a capital above the baseline.
    const Point centre{pen + advance / 2.0, at.y - style.size / 2.0 + lift};
    const Placement letter{centre.x, centre.y, grow, turn};
    for (const Polyline& stroke : glyph.strokes) {
      Polyline placed;
      for (Point p : stroke) {
        // Font y grows downward, so above is positive over the baseline. Local y is measured from
        // the letter's centre, size / 2 above the baseline, so an unturned baseline point lands at
        // at.y plus the lift.
        const double above = (HersheyFont::kBaseline - p.y) * unit;
        const Point local{(p.x - glyph.left) * across - advance / 2.0 + style.slant * above,
                          style.size / 2.0 - above};
        placed.push_back(letter.Apply(local));
      }
      if (style.join > 0.0 && !strokes.empty() && !placed.empty() &&
          Length(strokes.back().back() - placed.front()) <= style.join) {
        // The joined stroke drops its first point, since it lies within join of the end it
        // continues. Joins can cross from one letter into the next.
        strokes.back().insert(strokes.back().end(), placed.begin() + 1, placed.end());
      } else {
        strokes.push_back(std::move(placed));
      }
    }
    pen += advance + style.spacing;
  }
  return strokes;
}

}  // namespace drawing
