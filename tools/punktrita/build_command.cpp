#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/drawing/compile.h"
#include "tools/punktrita/drawing_commands.h"

int BuildCommand(const std::vector<std::string>& args) {
  std::string fontDir = drawing::kDefaultFontDir;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--fonts" && i + 1 < args.size()) fontDir = args[++i];
    else files.push_back(args[i]);
  }
  if (files.size() != 2) {
    std::fprintf(stderr, "usage: punktrita build SOURCE OUT [--fonts DIR]\n");
    return 2;
  }
  std::ifstream in(files[0]);
  if (!in) {
    std::fprintf(stderr, "punktrita build: cannot open %s\n", files[0].c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    const auto bytes = drawing::Encode(drawing::CompileSource(text.str(), fontDir));
    // Written under a temporary name first, so a failed build leaves no half file.
    const std::string temporary = files[1] + ".part";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), files[1].c_str()) != 0)
      throw std::runtime_error("cannot write " + files[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", files[0].c_str(), e.what());
    return 1;
  }
  return 0;
}
