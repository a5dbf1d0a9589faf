/*
 * Parses SVG path data into polylines: a Reader walks the text, skipping blanks and commas, and
 * each command appends points to the last polyline in the result. A moveto opens a new polyline.
 * Straight commands append their end point. Curves go through FlattenCubic, which halves the curve
 * until both control points lie within `flatness` of the chord. The lambdas share current, start,
 * lastControl and previous, which carry the pen, the subpath start, the control point that S and T
 * reflect, and the command a bare number repeats.
 */
#include "tools/drawing/svg_path.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace drawing {
namespace {

// Distance of p from the line through a and b (or from a when a == b).
double ChordDistance(Point p, Point a, Point b) {
  const Point d = b - a;
  const double len = Length(d);
  // A curve whose ends meet, such as a loop, has no chord, so distance from the start decides when
  // to stop splitting it.
  if (len < 1e-12) return Length(p - a);
  return std::fabs((p.x - a.x) * d.y - (p.y - a.y) * d.x) / len;
}

// Splits until the control points hug the chord; depth caps pathological input.
void FlattenCubic(Point p0, Point p1, Point p2, Point p3, double flatness, int depth,
                  Polyline& out) {
  // Only p3 is pushed: p0 is already the last point of `out`. Depth 18 bounds one curve to 2^18
  // segments.
  if (depth >= 18 || std::max(ChordDistance(p1, p0, p3), ChordDistance(p2, p0, p3)) <= flatness) {
    out.push_back(p3);
    return;
  }
  // De Casteljau at t = 0.5: m is the point on the curve, and each half gets its own control
  // points.
  const Point a = (p0 + p1) * 0.5, b = (p1 + p2) * 0.5, c = (p2 + p3) * 0.5;
  const Point d = (a + b) * 0.5, e = (b + c) * 0.5, m = (d + e) * 0.5;
  FlattenCubic(p0, a, d, m, flatness, depth + 1, out);
  FlattenCubic(m, e, c, p3, flatness, depth + 1, out);
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void SkipSeparators() {
    while (pos_ < text_.size() &&
           (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ','))
      ++pos_;
  }
  bool AtEnd() {
    SkipSeparators();
    return pos_ >= text_.size();
  }
  bool NextIsNumber() {
    SkipSeparators();
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  }
  // Called only after AtEnd and NextIsNumber were both false, so pos_ is on a character that
  // cannot start a number.
  char Command() { return text_[pos_++]; }
  double Number() {
    if (!NextIsNumber()) throw PathError("number expected in path data at \"" + Rest() + "\"");
    // At most 64 characters are copied into a terminated buffer, so strtod cannot read past the
    // view. pos_ then advances by exactly what strtod consumed.
    const std::string token(text_.substr(pos_, std::min<std::size_t>(64, text_.size() - pos_)));
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    pos_ += static_cast<std::size_t>(end - token.c_str());
    return value;
  }
  Point Pair() {
    const double x = Number();
    // x is read into its own variable first so that it comes before y.
    return {x, Number()};
  }
  // Up to 20 characters from the read position, for error messages.
  std::string Rest() const { return std::string(text_.substr(pos_, 20)); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<Polyline> FlattenSvgPath(std::string_view data, double flatness) {
  std::vector<Polyline> result;
  Reader in(data);
  Point current, start, lastControl;
  char previous = 0;
  auto line = [&](Point p) {
    result.back().push_back(p);
    current = p;
  };
  auto cubic = [&](Point c1, Point c2, Point p) {
    FlattenCubic(current, c1, c2, p, flatness, 0, result.back());
    lastControl = c2;
    current = p;
  };
  auto quadratic = [&](Point q, Point p) {
    // Degree elevation keeps one flattener for both kinds of curve.
    cubic(current + (q - current) * (2.0 / 3.0), p + (q - p) * (2.0 / 3.0), p);
    // T must reflect the quadratic control q, not the elevated cubic's. Example: current (0,0), q
    // (3,3), p (6,0) give c1 (2,2) and c2 (4,2).
    lastControl = q;
  };

  while (!in.AtEnd()) {
    // A number where a command letter would be repeats the previous command, so "L 1 2 3 4" draws
    // two lines.
    char cmd = previous;
    if (!in.NextIsNumber()) cmd = in.Command();
    // previous is 0 at the start and after Z, so a bare number there throws.
    if (cmd == 0) throw PathError("path data must start with a command");
    const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
    // H and V skip base because they take a single coordinate.
    const Point base = rel ? current : Point{};
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    if (result.empty() && upper != 'M') throw PathError("path data must start with M");
    switch (upper) {
      case 'M':
        current = start = base + in.Pair();
        result.push_back({current});
        lastControl = current;
        // Pairs after a moveto are implicit linetos.
        previous = rel ? 'l' : 'L';
        continue;
      case 'L':
        line(base + in.Pair());
        lastControl = current;
        break;
      case 'H':
        line({(rel ? current.x : 0.0) + in.Number(), current.y});
        lastControl = current;
        break;
      case 'V':
        line({current.x, (rel ? current.y : 0.0) + in.Number()});
        lastControl = current;
        break;
      case 'C': {
        const Point c1 = base + in.Pair(), c2 = base + in.Pair(), p = base + in.Pair();
        cubic(c1, c2, p);
        break;
      }
      case 'S': {
        const bool smooth =
            previous == 'C' || previous == 'c' || previous == 'S' || previous == 's';
        // The first control point is the last one mirrored through the current point. Example:
        // current (10,0) and lastControl (8,2) give (12,-2). After any other command it is the
        // current point.
        const Point c1 = smooth ? current + (current - lastControl) : current;
        const Point c2 = base + in.Pair(), p = base + in.Pair();
        cubic(c1, c2, p);
        break;
      }
      case 'Q': {
        const Point q = base + in.Pair(), p = base + in.Pair();
        quadratic(q, p);
        break;
      }
      case 'T': {
        const bool smooth =
            previous == 'Q' || previous == 'q' || previous == 'T' || previous == 't';
        const Point q = smooth ? current + (current - lastControl) : current;
        quadratic(q, base + in.Pair());
        break;
      }
      case 'Z':
        // Z leaves current at start, so a following relative command is measured from the
        // subpath's start.
        line(start);
        lastControl = current;
        previous = 0;
        continue;
      default:
        // Any other letter, including the arc commands A and a, stops parsing.
        throw PathError(std::string("unsupported path command '") + cmd + "'");
    }
    previous = cmd;
  }
  return result;
}

}  // namespace drawing
