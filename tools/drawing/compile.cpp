/*
 * Compiles a drawing source into runs. The source is split into statements, and one Compiler
 * executes them in order, its settings (seed, tolerance, wobble, hand, overshoot, font, placement)
 * holding for every later statement. Each shape statement builds polylines in canvas coordinates
 * and hands them to Stroke, which densifies, wobbles, simplifies and rounds each into one run.
 * Errors carry the statement's line number, and fonts are loaded once per name and kept.
 */
#include "tools/drawing/compile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "tools/drawing/hand.h"
#include "tools/drawing/lettering.h"
#include "tools/drawing/source_lines.h"
#include "tools/drawing/svg_path.h"

namespace drawing {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFarthest = 1e6;  // canvas pixels

// The state a source sets up as it goes: every setting holds for the
// statements after it.
class Compiler {
 public:
  explicit Compiler(std::string fontDir) : fontDir_(std::move(fontDir)) {}

  // current_ must be set before Dispatch because every argument helper and Fail read the statement
  // through it.
  void Execute(const Statement& s) {
    current_ = &s;
    try {
      Dispatch(s);
    } catch (const FontError& e) {
      // A FontError from loading or using a font is rethrown as a SourceError that names this
      // line.
      Fail(e.what());
    }
  }

  void Dispatch(const Statement& s) {
    const std::string& k = s.keyword;
    if (k == "canvas") {
      Need(2);
      out_.width = static_cast<std::int32_t>(Int(0));
      out_.height = static_cast<std::int32_t>(Int(1));
      if (out_.width <= 0 || out_.height <= 0) Fail("canvas must be wider and taller than 0");
    } else if (k == "seed") {
      Need(1);
      // Reseeding restarts the random sequence that the wobble, ellipse starts and lettering draw
      // from, so the same seed repeats them.
      rng_ = Rng(static_cast<std::uint64_t>(Int(0)));
    } else if (k == "tolerance") {
      Need(1);
      tolerance_ = Num(0);
    } else if (k == "wobble") {
      Need(2);
      wobble_ = {Num(0), Num(1)};
    } else if (k == "hand") {
      Need(3);
      hand_.turn = Num(0);
      hand_.scale = Num(1);
      hand_.shift = Num(2);
    } else if (k == "overshoot") {
      Need(1);
      overshoot_ = Num(0);
    } else if (k == "font") {
      Need(1);
      // Font returns a reference to an object owned through a unique_ptr in the map, so font_
      // stays valid as more fonts are loaded.
      font_ = &Font(s.words[0]);
    } else if (k == "place") {
      Need(2);
      // Two values are required; the next three default to 1, 0 and 1.
      place_ = {Num(0), Num(1), Opt(2, 1.0), Opt(3, 0.0), Opt(4, 1.0)};
    } else if (k == "gap") {
      Need(1);
      Run run;
      const long long markers = Int(0);
      // The upper bound keeps the count inside an int and the written file bounded.
      if (markers < 0 || markers > 1000000) Fail("'gap' needs a count from 0 to 1000000");
      run.markers = static_cast<int>(markers);
      out_.runs.push_back(run);
    } else if (k == "path") {
      Path();
    } else if (k == "text") {
      Text();
    } else if (k == "ellipse" || k == "circle") {
      Ellipse(k == "circle");
    } else if (k == "rays") {
      Rays();
    } else {
      Fail("unknown statement '" + k + "'");
    }
  }

  // The canvas is checked only here, so the canvas statement may stand anywhere in the source.
  CompiledDrawing Finish() {
    if (out_.width <= 0) throw SourceError("source declares no canvas");
    return std::move(out_);
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw SourceError("line " + std::to_string(current_->line) + ": " + why);
  }
  void Need(std::size_t n) const {
    if (current_->words.size() < n)
      Fail("'" + current_->keyword + "' needs " + std::to_string(n) + " values");
  }
  double Num(std::size_t i) const {
    try {
      std::size_t used = 0;
      const double v = std::stod(current_->words.at(i), &used);
      // Rejects trailing text such as '3px' and the infinities or NaN that stod would accept.
      if (used != current_->words[i].size() || !std::isfinite(v))
        throw std::invalid_argument("not a plain number");
      return v;
    } catch (const std::exception&) {
      Fail("'" + current_->words.at(i) + "' is not a number");
    }
  }
  long long Int(std::size_t i) const {
    const double v = Num(i);
    // Example: 2.5 fails here, while 2.0 passes as 2.
    if (v != std::floor(v)) Fail("'" + current_->words[i] + "' is not a whole number");
    return static_cast<long long>(v);
  }
  double Opt(std::size_t i, double fallback) const {
    return i < current_->words.size() ? Num(i) : fallback;
  }

  const HersheyFont& Font(const std::string& name) {
    auto found = fonts_.find(name);
    if (found == fonts_.end())
      found = fonts_
                  .emplace(name, std::make_unique<HersheyFont>(
                                     HersheyFont::Load(fontDir_ + "/" + name + ".jhf")))
                  .first;
    return *found->second;
  }

  // Densify, wobble, simplify, round: the one way every stroke reaches the canvas.
  void Stroke(const Polyline& line) {
    if (line.empty()) return;
    // Far-off points are typing mistakes; they would also overflow the format's
    // 32-bit coordinates or make the densified stroke enormous.
    for (Point p : line) {
      // The negated <= makes NaN coordinates fail as well.
      if (!(std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest))
        Fail("a point lies too far outside the canvas");
    }
    // Sample spacing follows the wobble: a wavelength of 40 gives steps of 5, and any wavelength
    // below 16 gives the 2-pixel floor.
    const double step = std::max(2.0, wobble_.wavelength / 8.0);
    const Polyline drawn = Simplify(ApplyWobble(Densify(line, step), wobble_, rng_), tolerance_);
    Run run;
    for (Point p : drawn) {
      // Negative values clamp to 0, since Encode refuses negative coordinates.
      const CanvasPoint c{static_cast<std::int32_t>(std::max(0.0, std::round(p.x))),
                          static_cast<std::int32_t>(std::max(0.0, std::round(p.y)))};
      // Consecutive points that round to the same pixel are kept once.
      if (run.points.empty() || !(run.points.back() == c)) run.points.push_back(c);
    }
    // A dot must still show as a line strip, so it keeps a second point.
    if (run.points.size() == 1) run.points.push_back({run.points[0].x + 1, run.points[0].y});
    out_.runs.push_back(std::move(run));
  }

  void Path() {
    std::string data;
    for (const std::string& w : current_->words) data += w + " ";
    // Curves are flattened in the path's own units, finely enough for the canvas.
    const double flatness = 0.2 / std::max(1e-6, place_.scale);
    std::vector<Polyline> lines;
    try {
      // Example: at place scale 2 the path is flattened to 0.1 of its own units, which is still
      // 0.2 canvas pixels.
      lines = FlattenSvgPath(data, flatness);
    } catch (const PathError& e) {
      Fail(e.what());
    }
    for (Polyline& line : lines) {
      for (Point& p : line) p = place_.Apply(p);
      Stroke(line);
    }
  }

  void Ellipse(bool circle) {
    Need(circle ? 3 : 4);
    const double cx = Num(0), cy = Num(1), rx = Num(2), ry = circle ? rx : Num(3);
    // The tilt is given in degrees; a circle has none.
    const double tilt = circle ? 0.0 : Opt(4, 0.0) * kPi / 180.0;
    // A hand closes a loop by running on a little past where it began.
    const double start = rng_.Unit() * 2.0 * kPi;
    // overshoot_ is in degrees: with the default 20 and a draw of 0.5 from rng_.Unit(), the sweep
    // is 360 + 15 degrees.
    const double sweep = 2.0 * kPi + overshoot_ * kPi / 180.0 * (0.5 + 0.5 * rng_.Unit());
    // Pieces about 3 pixels long; far too large loops fail in Stroke anyway.
    const double length = std::max(std::fabs(rx), std::fabs(ry)) * std::fabs(place_.scale) * sweep;
    // Example: radius 100 at scale 1 sweeping about 6.5 radians is 650 pixels, so 216 pieces; tiny
    // loops still get 12.
    const int pieces = static_cast<int>(std::clamp(length / 3.0, 12.0, 20000.0));
    Polyline line;
    for (int i = 0; i <= pieces; ++i) {
      const double a = start + sweep * i / pieces;
      const double x = rx * std::cos(a), y = ry * std::sin(a);
      const Point local{cx + x * std::cos(tilt) - y * std::sin(tilt),
                        cy + x * std::sin(tilt) + y * std::cos(tilt)};
      line.push_back(place_.Apply(local));
    }
    Stroke(line);
  }

  void Rays() {
    Need(5);
    const double cx = Num(0), cy = Num(1), inner = Num(2), outer = Num(3);
    const long long count = Int(4);
    const double first = Opt(5, -90.0) * kPi / 180.0;
    const double aspect = Opt(6, 1.0);  // below 1 squeezes the burst into an oval
    for (long long i = 0; i < count; ++i) {
      // Rays are spread evenly over a full turn: 4 rays from -90 degrees point at -90, 0, 90 and
      // 180 degrees.
      const double a = first + 2.0 * kPi * static_cast<double>(i) / static_cast<double>(count);
      // aspect scales only the y component, so the inner and outer ends lie on ovals rather than
      // circles.
      const Point d{std::cos(a), std::sin(a) * aspect};
      Stroke({place_.Apply(Point{cx, cy} + d * inner), place_.Apply(Point{cx, cy} + d * outer)});
    }
  }

  void Text() {
    Need(4);
    if (!font_) Fail("'text' before any 'font'");
    // Each text starts from the hand settings and can override them for itself alone.
    TextStyle style = hand_;
    style.size = Num(2);
    const HersheyFont* font = font_;
    std::string text;
    bool haveText = false;
    for (std::size_t i = 3; i < current_->words.size(); ++i) {
      const std::string& w = current_->words[i];
      if (current_->quoted[i]) {
        text = w;
        haveText = true;
        continue;
      }
      const std::size_t eq = w.find('=');
      if (eq == std::string::npos) Fail("expected key=value or a quoted text, found '" + w + "'");
      const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
      auto number = [&] {
        try {
          return std::stod(value);
        } catch (const std::exception&) {
          Fail("'" + w + "' needs a number");
        }
      };
      // An align value other than left, center or right falls through to the unknown-setting
      // failure; the style keeps only its first letter.
      if (key == "font")
        font = &Font(value);
      else if (key == "align" && (value == "left" || value == "center" || value == "right"))
        style.align = value[0];
      else if (key == "spacing")
        style.spacing = number();
      else if (key == "width")
        style.width = number();
      else if (key == "slant")
        style.slant = number();
      else if (key == "turn")
        style.turn = number();
      else if (key == "scale")
        style.scale = number();
      else if (key == "shift")
        style.shift = number();
      else if (key == "join")
        style.join = number();
      else
        Fail("unknown text setting '" + w + "'");
    }
    if (!haveText) Fail("'text' needs a quoted text");
    // Position and size both go through the placement, so text scales with the rest of the
    // drawing.
    const Point at = place_.Apply({Num(0), Num(1)});
    style.size *= place_.scale;
    for (const Polyline& line : SetText(*font, text, at, style, rng_)) Stroke(line);
  }

  std::string fontDir_;
  const Statement* current_ = nullptr;
  CompiledDrawing out_;
  // These are the settings until a statement changes them: seed 1, a Simplify tolerance of 1 and
  // 20 degrees of loop overshoot.
  Rng rng_{1};
  double tolerance_ = 1.0;
  double overshoot_ = 20.0;
  Wobble wobble_;
  TextStyle hand_;
  Placement place_;
  const HersheyFont* font_ = nullptr;
  // The map owns each loaded font; pointers such as font_ refer into it.
  std::map<std::string, std::unique_ptr<HersheyFont>> fonts_;
};

}  // namespace

CompiledDrawing CompileSource(const std::string& text, const std::string& fontDir) {
  Compiler compiler(fontDir);
  // Statements run in source order, so a setting affects only what follows it.
  for (const Statement& s : SplitStatements(text)) compiler.Execute(s);
  return compiler.Finish();
}

}  // namespace drawing
