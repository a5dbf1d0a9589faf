// punktrita preview: a still of an animation file, each stroke in its own
// colour, so the people who draw can see what the build made; --as-shown
// squeezes the canvas to the square the show maps it onto.

#include <fstream>
#include <iterator>
#include <ostream>

#include "tools/drawing/preview.h"
#include "tools/punktrita/subcommands.h"

int PreviewCommand(const SubcommandArgs& args, std::ostream&, std::ostream& err) {
  bool asShown = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--as-shown") {
      asShown = true;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    err << "usage: punktrita preview [--as-shown] FILE OUT.png\n";
    return 2;
  }
  std::ifstream in(files[0], std::ios::binary);
  if (!in) {
    err << "punktrita preview: cannot open " << files[0] << "\n";
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  try {
    drawing::WritePng(drawing::RenderPreview(bytes, 2, asShown), files[1]);
  } catch (const std::exception& e) {
    err << files[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
