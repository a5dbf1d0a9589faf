// punktrita's command line: help and version on stdout, and every kind of bad
// command line refused with one line on stderr and status 2 before any
// subcommand runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tools/punktrita/cli.h"

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun Punktrita(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunPunktrita(args, out, err);
  return {status, out.str(), err.str()};
}

std::string Fixture(const char* name) { return std::string(ANIM_FIXTURE_DIR) + "/" + name; }

struct BadLine {
  std::vector<std::string> args;
  const char* says;
};

}  // namespace

TEST(PunktritaCommandLine, BadLinesGetOneLineAndStatusTwo) {
  // A real file wherever one fits, so that only the command line is wrong.
  const std::string file = Fixture("ANIMS_EXAMPLE");
  const BadLine cases[] = {
      {{}, "a command is required"},
      {{"draw", file}, "unknown command \"draw\""},
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"info"}, "FILE is required"},
      {{"info", "--csv", file}, "--csv"},
      {{"build", file}, "OUT is required"},
      {{"build", file, "out.ani", "extra"}, "extra"},
      {{"build", file, "out.ani", "--fonts"}, "--fonts"},
      {{"preview", "--as-shown", file}, "OUT.png is required"},
      {{"preview", file, "out.png", "--as-drawn"}, "--as-drawn"},
  };
  for (const BadLine& bad : cases) {
    const ToolRun run = Punktrita(bad.args);
    std::string line;
    for (const std::string& arg : bad.args) line += arg + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("punktrita: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(bad.says), std::string::npos) << run.err;
  }
}

TEST(PunktritaCommandLine, HelpAndVersionGoToStdout) {
  const ToolRun version = Punktrita({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "punktrita " VOSTREL_VERSION "\n");
  EXPECT_EQ(version.err, "");

  // The older `help` spelling lists the same commands as --help.
  for (const char* asked : {"--help", "help"}) {
    const ToolRun help = Punktrita({asked});
    EXPECT_EQ(help.status, 0) << asked;
    EXPECT_EQ(help.err, "") << asked;
    for (const char* command : {"info", "build", "preview"}) {
      EXPECT_NE(help.out.find(command), std::string::npos) << asked << " lacks " << command;
    }
  }

  // A command's own help names its options and runs nothing.
  const ToolRun build = Punktrita({"build", "--help"});
  EXPECT_EQ(build.status, 0);
  EXPECT_NE(build.out.find("--fonts"), std::string::npos) << build.out;
  EXPECT_NE(build.out.find("SOURCE"), std::string::npos) << build.out;
}
