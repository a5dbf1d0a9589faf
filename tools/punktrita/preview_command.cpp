// punktrita preview: a still of an animation file, each stroke in its own
// colour, so the people who draw can see what the build made.

#include <fstream>
#include <iterator>
#include <ostream>

#include "tools/drawing/preview.h"
#include "tools/punktrita/subcommands.h"

int PreviewCommand(const SubcommandArgs& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: punktrita preview FILE OUT.png\n";
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    err << "punktrita preview: cannot open " << args[0] << "\n";
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  try {
    drawing::WritePng(drawing::RenderPreview(bytes), args[1]);
  } catch (const std::exception& e) {
    err << args[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
