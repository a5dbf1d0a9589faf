// punktrita preview: a still of an animation file, each stroke in its own
// colour, so the people who draw can see what the build made; --as-shown
// squeezes the canvas to the square the show maps it onto.

#include <fstream>
#include <iterator>
#include <ostream>

#include "tools/drawing/preview.h"
#include "tools/punktrita/subcommands.h"

int PreviewCommand(const PreviewOptions& options, std::ostream&, std::ostream& err) {
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    err << "punktrita preview: cannot open " << options.file << "\n";
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  try {
    drawing::WritePng(drawing::RenderPreview(bytes, 2, options.asShown), options.png);
  } catch (const std::exception& e) {
    err << options.file << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
