// punktrita build: compiles a drawing source (tools/drawing) into an animation
// file. The build runs it for every shipped drawing.

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "tools/drawing/compile.h"
#include "tools/punktrita/subcommands.h"

int BuildCommand(const SubcommandArgs& args, std::ostream&, std::ostream& err) {
  std::string fontDir = drawing::kDefaultFontDir;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--fonts" && i + 1 < args.size()) {
      fontDir = args[++i];
    } else {
      files.push_back(args[i]);
    }
  }
  if (files.size() != 2) {
    err << "usage: punktrita build SOURCE OUT [--fonts DIR]\n";
    return 2;
  }
  std::ifstream in(files[0]);
  if (!in) {
    err << "punktrita build: cannot open " << files[0] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const auto bytes = drawing::Encode(drawing::CompileSource(text.str(), fontDir));
    // Written under another name first, so a failed build leaves no half file
    // that a later build would take as up to date.
    const std::string partial = files[1] + ".part";
    {
      std::ofstream out(partial, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), files[1].c_str()) != 0)
      throw std::runtime_error("cannot write " + files[1]);
  } catch (const std::exception& e) {
    err << files[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
