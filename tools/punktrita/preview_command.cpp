// punktrita preview: a still of an animation file, each stroke in its own
// colour, so the people who draw can see what the build made; --as-shown
// squeezes the canvas to the square the show maps it onto.

#include <ostream>

#include "tools/drawing/anim_file.h"
#include "tools/drawing/preview.h"
#include "tools/punktrita/subcommands.h"

int PreviewCommand(const PreviewOptions& options, std::ostream&, std::ostream& err) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = tools::ReadBoundedFile(options.file, drawing::kAnimationFile);
  } catch (const tools::InputError& e) {
    err << e.what() << "\n";
    return 1;
  }
  try {
    drawing::WritePng(drawing::RenderPreview(bytes, 2, options.asShown), options.png);
  } catch (const std::exception& e) {
    err << options.file << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
