// Stand-in for the punktrita front end while it is being written: the two
// drawing subcommands only.
#include <cstdio>
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "tools/drawing/anim_file.h"
#include "tools/punktrita/drawing_commands.h"

// The subcommand name is argv[1], and args holds only the words after it. With no subcommand, the
// range runs from argv + 1 to argv + argc, which is the same place, so args is empty.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 1 ? 2 : 1), argv + argc);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "build") return BuildCommand(args);
  if (command == "preview") return PreviewCommand(args);
  // stats reads each named file whole as raw bytes and prints one line per file with the size,
  // canvas and counts that drawing::Measure reports for it.
  if (command == "stats") {
    for (const auto& file : args) {
      std::ifstream in(file, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const auto s = drawing::Measure(bytes);
      std::printf("%-28s %zu bytes %dx%d values %d markers %d strokes %d points %d x %d..%d y %d..%d\n", file.c_str(),
                  bytes.size(), s.width, s.height, s.values, s.markers, s.strokes, s.points, s.min_x, s.max_x, s.min_y, s.max_y);
    }
    return 0;
  }
  // Any other word, or no word at all, falls through to the usage text and exit status 2.
  std::fprintf(stderr, "usage: punktrita-drawing build|preview ...\n");
  return 2;
}
