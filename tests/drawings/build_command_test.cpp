// `punktrita build` and `preview` run in-process, with `info` reading back
// what the compiler wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drawing/anim_file.h"
#include "tools/drawing/compile.h"
#include "tools/punktrita/cli.h"

namespace {

namespace fs = std::filesystem;

// Exit status and everything the command wrote to standard output and standard error.
struct CommandRun {
  int status;
  std::string out, err;
};

// Runs the command-line entry point in-process, with string streams standing in for the console.
CommandRun Punktrita(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunPunktrita(args, out, err);
  return {status, out.str(), err.str()};
}

// Reads the file whole as binary. A file that cannot be opened reads as empty, which the callers'
// non-empty asserts then catch.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds a path under the DRAWING_SCRATCH_DIR directory, so test outputs stay out of the source
// tree.
std::string Scratch(const std::string& name) {
  return std::string(DRAWING_SCRATCH_DIR) + "/" + name;
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// command reads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The row `info --tsv` prints for one file, split into its fields.
std::vector<std::string> InfoRow(const std::string& file) {
  const CommandRun run = Punktrita({"info", "--tsv", file});
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  // Discards the header line and keeps only the first data row.
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  std::vector<std::string> fields;
  std::istringstream cells(row);
  // Splits the row on tabs; the callers expect 14 fields.
  for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
  return fields;
}

// What the compiler says it wrote, in the order of info's columns from "width".
std::vector<std::string> CompilerRow(const drawing::CompiledDrawing& compiled) {
  const drawing::DrawingStats s = drawing::Measure(compiled);
  std::vector<std::string> row;
  // The literals 1 and 0 are compared as they stand with info's third and fourth columns counted
  // from width. The other values come from Measure in column order.
  for (long long v :
       {(long long)s.width, (long long)s.height, 1LL, 0LL, (long long)s.values,
        (long long)s.markers, (long long)s.strokes, (long long)s.points, (long long)s.min_x,
        (long long)s.max_x, (long long)s.min_y, (long long)s.max_y})
    row.push_back(std::to_string(v));
  return row;
}

class ShippedSource : public testing::TestWithParam<std::string> {};

// Builds the same source twice and compares the bytes to check the output is deterministic. It
// then checks that info reports the file's real size and the same 12 measures as a fresh in-memory
// compile.
TEST_P(ShippedSource, BuildsTheSameBytesTwiceAndInfoReadsBackWhatWasWritten) {
  const std::string source = std::string(DRAWING_SOURCE_DIR) + "/" + GetParam() + ".drawing";
  const std::string first = Scratch(GetParam() + ".1"), second = Scratch(GetParam() + ".2");
  ASSERT_EQ(Punktrita({"build", source, first}).status, 0);
  ASSERT_EQ(Punktrita({"build", source, second}).status, 0);
  const auto bytes = ReadBytes(first);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, ReadBytes(second));

  const std::vector<std::string> info = InfoRow(first);
  // The 14 fields are two leading columns plus the 12 that CompilerRow yields.
  ASSERT_EQ(info.size(), 14u);
  EXPECT_EQ(info[1], std::to_string(bytes.size()));
  const std::vector<std::string> readBack(info.begin() + 2, info.end());
  EXPECT_EQ(readBack, CompilerRow(drawing::CompileSource(ReadText(source))));
}

// One case per shipped drawing source, named without its .drawing suffix.
INSTANTIATE_TEST_SUITE_P(All, ShippedSource,
                         testing::Values("farlitet", "geten", "brasmologo", "nakentjej", "katt",
                                         "blomma", "baa", "vostrel", "ademoby", "credits", "greets",
                                         "brasmo"));

TEST(BuildCommand, EmptyRunsAndClampedPointsSurviveTheRoundTrip) {
  // Leading, inner and trailing empty runs; a path partly left of the canvas.
  const std::string source = Scratch("runs.drawing"), output = Scratch("runs.ani");
  // The source has empty runs before, between and after strokes, and a first path starting at x =
  // -10.
  WriteText(source,
            "canvas 64 32\n"
            "gap 1\n"
            "path M -10 5 L 20 5\n"
            "gap 3\n"
            "path M 30 10 L 40 20 L 50 10\n"
            "circle 20 20 6\n"
            "gap 2\n");
  ASSERT_EQ(Punktrita({"build", source, output}).status, 0);
  const std::vector<std::string> info = InfoRow(output);
  ASSERT_EQ(info.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(info.begin() + 2, info.end()),
            CompilerRow(drawing::CompileSource(ReadText(source))));
  EXPECT_EQ(info[7], "7");   // markers: 1 + 3 + 1 between the last two strokes + 2
  EXPECT_EQ(info[8], "3");   // strokes with points
  EXPECT_EQ(info[10], "0");  // x clamped at the canvas edge, never negative
}

// A bad statement must fail with status 1 and name its line, leaving neither the output nor its
// .part file behind.
TEST(BuildCommand, BadSourceNamesTheLineAndLeavesNoFile) {
  const std::string source = Scratch("bad.drawing"), output = Scratch("bad.ani");
  // The output is removed first so an earlier run's file cannot pass the existence checks.
  fs::remove(output);
  WriteText(source, "canvas 64 64\npath M 1 1 L 5 5\nsquiggle 3\n");
  const CommandRun run = Punktrita({"build", source, output});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 3: unknown statement 'squiggle'"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(output + ".part"));
}

// Status 2 means the wrong number of arguments, and status 1 means the input file could not be
// read.
TEST(BuildCommand, UsageAndMissingFiles) {
  EXPECT_EQ(Punktrita({"build", "only-one"}).status, 2);
  EXPECT_EQ(Punktrita({"build", "/no/such.drawing", Scratch("x.ani")}).status, 1);
  EXPECT_EQ(Punktrita({"preview"}).status, 2);
  EXPECT_EQ(Punktrita({"preview", "/no/such.ani", Scratch("x.png")}).status, 1);
}

TEST(PreviewCommand, WritesAPngOfTheDrawing) {
  const std::string source = Scratch("preview.drawing"), ani = Scratch("preview.ani"),
                    png = Scratch("preview.png");
  WriteText(source, "canvas 40 30\npath M 5 5 L 35 25\n");
  ASSERT_EQ(Punktrita({"build", source, ani}).status, 0);
  ASSERT_EQ(Punktrita({"preview", ani, png}).status, 0);
  const auto bytes = ReadBytes(png);
  // The file must be longer than 33 bytes, the size of the signature plus the IHDR chunk that
  // carries the size.
  ASSERT_GT(bytes.size(), 33u);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
  // IHDR: the canvas at two pixels a unit plus an 8 pixel margin each side.
  auto be32 = [&](std::size_t at) {
    // Reads a big-endian 32-bit value, the byte order PNG uses.
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  // Offset 16 is past the 8-byte signature and IHDR's 4-byte length and 4-byte type; width 40
  // becomes 40 * 2 + 16 = 96 pixels, and height 30 becomes 76.
  EXPECT_EQ(be32(16), 40u * 2 + 16);
  EXPECT_EQ(be32(20), 30u * 2 + 16);
}

}  // namespace
