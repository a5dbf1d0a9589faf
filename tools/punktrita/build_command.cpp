// punktrita build: compiles a drawing source (tools/drawing) into an animation
// file. The build runs it for every shipped drawing.

#include <cstdio>
#include <fstream>
#include <ostream>

#include "tools/drawing/compile.h"
#include "tools/input/bounded_file.h"
#include "tools/punktrita/subcommands.h"

int BuildCommand(const BuildOptions& options, std::ostream&, std::ostream& err) {
  std::string text;
  try {
    text = tools::ReadBoundedText(options.source);
  } catch (const tools::InputError& e) {
    err << e.what() << "\n";
    return 1;
  }
  try {
    const auto bytes = drawing::Encode(drawing::CompileSource(text, options.fontDir));
    // Written under another name first, so a failed build leaves no half file
    // that a later build would take as up to date.
    const std::string partial = options.out + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), options.out.c_str()) != 0)
      throw std::runtime_error("cannot write " + options.out);
  } catch (const std::exception& e) {
    err << options.source << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
