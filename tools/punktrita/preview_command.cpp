#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/drawing/preview.h"
#include "tools/punktrita/drawing_commands.h"

int PreviewCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: punktrita preview FILE OUT.png\n");
    return 2;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "punktrita preview: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  try {
    drawing::WritePng(drawing::RenderPreview(bytes), args[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), e.what());
    return 1;
  }
  return 0;
}
