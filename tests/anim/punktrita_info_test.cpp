// punktrita info on fixtures: the figures the format's rules give.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/punktrita/cli.h"

namespace {

struct InfoRun {
  int status;
  std::string out, err;
};

// Takes the arguments by value and puts "info" in front, running the tool on string streams so
// status, stdout and stderr can be checked apart.
InfoRun Info(std::vector<std::string> args) {
  args.insert(args.begin(), "info");
  std::ostringstream out, err;
  const int status = RunPunktrita(args, out, err);
  return {status, out.str(), err.str()};
}

std::string Fixture(const char* name) { return std::string(ANIM_FIXTURE_DIR) + "/" + name; }

}  // namespace

// In the example, 10 stored values minus the -1 leave 9, one -2 marker, and 8 numbers or 4 points
// with x 10..70 and y 20..80; byte counts are 32 plus 4 per value, and a frame without points
// leaves its four range columns empty.
TEST(PunktritaInfo, TsvGivesOneRowPerFrame) {
  const std::string example = Fixture("ANIMS_EXAMPLE"), two = Fixture("ANIMS_TWOFRAMES"),
                    cross = Fixture("ANIMS_CROSS"), empty = Fixture("ANIMS_EMPTY");
  const InfoRun run = Info({"--tsv", example, two, cross, empty});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // clang-format off
  EXPECT_EQ(run.out,
            "file\tbytes\twidth\theight\tframes\tframe\tvalues\tmarkers\tstrokes\tpoints\txmin\txmax\tymin\tymax\n" +
                example + "\t76\t100\t50\t1\t0\t9\t1\t2\t4\t10\t70\t20\t80\n" +
                two + "\t60\t100\t50\t2\t0\t2\t0\t1\t1\t1\t1\t2\t2\n" +
                two + "\t60\t100\t50\t2\t1\t2\t0\t1\t1\t3\t3\t4\t4\n" +
                // A leading marker makes an empty run: 2 markers, but 2 strokes with points.
                cross + "\t80\t100\t100\t1\t0\t10\t2\t2\t4\t10\t90\t25\t90\n" +
                empty + "\t40\t64\t48\t1\t0\t0\t0\t0\t0\t\t\t\t\n");
  // clang-format on
}

// The same figures as the example's TSV row, right-aligned in columns under a one-line file
// summary.
TEST(PunktritaInfo, ReadableTableCarriesTheSameFigures) {
  const InfoRun run = Info({Fixture("ANIMS_EXAMPLE")});
  EXPECT_EQ(run.status, 0);
  // clang-format off
  EXPECT_EQ(run.out, Fixture("ANIMS_EXAMPLE") +
                         ": 76 bytes, canvas 100 x 50, 1 frame\n"
                         "  frame  values  stroke-end markers  strokes with points  points      x range      y range\n"
                         "      0       9                   1                    2       4       10..70       20..80\n");
  // clang-format on
}

// Each refused file gets one stderr line in argument order while the other files are still listed,
// and the status is nonzero.
TEST(PunktritaInfo, RefusedFileGivesOneLineAndGoesOn) {
  const InfoRun run =
      Info({"--tsv", Fixture("ANIMS_TRUNCATED"), Fixture("ANIMS_EXAMPLE"), "/no/such/file"});
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err,
            Fixture("ANIMS_TRUNCATED") + ": Stream read error\n" +
                "/no/such/file: cannot open: No such file or directory\n");
  EXPECT_NE(run.out.find(Fixture("ANIMS_EXAMPLE") + "\t76\t"), std::string::npos);
}

// Status 2 for no file, for --tsv with no file, and for an unknown option.
TEST(PunktritaInfo, UsageErrors) {
  EXPECT_EQ(Info({}).status, 2);
  EXPECT_EQ(Info({"--tsv"}).status, 2);
  EXPECT_EQ(Info({"--csv", Fixture("ANIMS_EXAMPLE")}).status, 2);
}
