// Drawing sources: how statements are read, what each one makes, and the
// errors a person editing a source gets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/drawing/compile.h"
#include "tools/drawing/source_lines.h"

namespace {

using namespace drawing;

TEST(SourceLines, CommentsContinuationsAndQuotes) {
  // A '#' outside quotes starts a comment, blank lines vanish, an indented line continues the
  // previous statement, and a quoted word keeps escaped quotes and '#'.
  const auto statements = SplitStatements(
      "# a comment\n"
      "canvas 10 20   # trailing comment\n"
      "\n"
      "path M 1 2\n"
      "     L 3 4\n"
      "text 1 2 3 font=futural \"say \\\"hi\\\" # not a comment\"\n");
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0].keyword, "canvas");
  EXPECT_EQ(statements[0].words, (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(statements[1].words, (std::vector<std::string>{"M", "1", "2", "L", "3", "4"}));
  // Line numbers count from 1 and name where the statement begins; the text statement is the sixth
  // line.
  EXPECT_EQ(statements[2].line, 6);
  EXPECT_EQ(statements[2].words.back(), "say \"hi\" # not a comment");
  // quoted runs parallel to words, marking which words came from quotes.
  EXPECT_TRUE(statements[2].quoted.back());
  EXPECT_FALSE(statements[2].quoted.front());
}

TEST(CompileSource, ReportsTheOffendingLine) {
  struct Case {
    const char* source;
    const char* message;
  };
  // Each message is looked for as a substring, so text around it in the error does not matter.
  const Case cases[] = {
      {"canvas 10 10\nfrobnicate\n", "line 2: unknown statement 'frobnicate'"},
      {"canvas 10\n", "line 1: 'canvas' needs 2 values"},
      {"canvas 10 x\n", "line 1: 'x' is not a number"},
      {"canvas 0 10\n", "line 1: canvas must be wider and taller than 0"},
      {"path M 1 1 L 2 2\n", "source declares no canvas"},
      {"canvas 9 9\n\npath L 1 1\n", "line 3: path data must start with M"},
      {"canvas 9 9\ntext 1 1 5 \"x\"\n", "line 2: 'text' before any 'font'"},
      {"canvas 9 9\nfont nosuchface\n",
       "line 2: /usr/share/hershey-fonts/nosuchface.jhf: cannot open: No such file or directory"},
      {"canvas 9 9\nfont futural\ntext 1 1 5 wobbly=1 \"x\"\n",
       "line 3: unknown text setting 'wobbly=1'"},
      {"canvas 9 9\ntext 1 1 \"x\n", "line 2: unclosed quote"},
      {"  path M 0 0\n", "line 1: continuation without a statement"},
      {"canvas 9 9\ngap 1.5\n", "line 2: '1.5' is not a whole number"},
      {"canvas 9 9\ngap -1\n", "line 2: 'gap' needs a count from 0 to 1000000"},
      {"canvas 9 9\ntolerance nan\n", "line 2: 'nan' is not a number"},
      {"canvas 9 9\n\n\npath M 0 0 L 1e12 0\n", "line 4: a point lies too far outside the canvas"},
      {"canvas 9 9\ncircle 0 0 1e9\n", "line 2: a point lies too far outside the canvas"},
  };
  // Any std::exception counts as a refusal; a source that compiles fails the case.
  for (const Case& c : cases) {
    try {
      CompileSource(c.source);
      ADD_FAILURE() << "accepted: " << c.source;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(CompileSource, PlacesRoundsAndKeepsDotsVisible) {
  // With place 10 20 2 a point (x, y) becomes (10 + 2x, 20 + 2y): (5, 0) goes to (20, 20) and (5,
  // 5) to (20, 30).
  const CompiledDrawing d = CompileSource(
      "canvas 100 50\n"
      "tolerance 0.1\n"
      "place 10 20 2\n"
      "path M 0 0 L 5 0 L 5 5\n"
      "place 0 0\n"
      "path M 30.4 30.6 L 30.4 30.6\n");
  EXPECT_EQ(d.width, 100);
  EXPECT_EQ(d.height, 50);
  ASSERT_EQ(d.runs.size(), 2u);
  EXPECT_EQ(d.runs[0].points, (std::vector<CanvasPoint>{{10, 20}, {20, 20}, {20, 30}}));
  // A stroke that comes down to one point keeps a second one, so it shows.
  EXPECT_EQ(d.runs[1].points, (std::vector<CanvasPoint>{{30, 31}, {31, 31}}));
}

TEST(CompileSource, SeedDecidesTheHand) {
  const std::string body =
      "canvas 200 200\nwobble 3 30\nfont futural\nhand 5 0.1 3\ntext 10 100 40 \"Hand\"\n";
  // The same seed must give byte-identical output; another seed must change the wobble and hand.
  const auto a = Encode(CompileSource("seed 1\n" + body));
  EXPECT_EQ(a, Encode(CompileSource("seed 1\n" + body)));
  EXPECT_NE(a, Encode(CompileSource("seed 2\n" + body)));
}

TEST(CompileSource, ShapesCloseTheirLoopsAndRaysRadiate) {
  const CompiledDrawing d = CompileSource(
      "canvas 200 200\ntolerance 0.2\novershoot 0\n"
      "circle 100 100 50\n"
      "rays 100 100 10 30 4 0\n");
  // One run for the circle plus one for each of the 4 rays.
  ASSERT_EQ(d.runs.size(), 5u);
  for (const CanvasPoint& p : d.runs[0].points) {
    const double r = std::hypot(p.x - 100.0, p.y - 100.0);
    // Rounding to whole pixels and the 0.2 tolerance keep every circle point within 1 of radius
    // 50.
    EXPECT_NEAR(r, 50, 1.0);
  }
  // Rays span radius 10 to 30 from (100, 100): the first at angle 0 along +x, the next a quarter
  // turn on along +y.
  EXPECT_EQ(d.runs[1].points, (std::vector<CanvasPoint>{{110, 100}, {130, 100}}));
  EXPECT_EQ(d.runs[2].points, (std::vector<CanvasPoint>{{100, 110}, {100, 130}}));
}

}  // namespace
