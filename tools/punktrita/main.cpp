// punktrita: the drawing makers' tool for line animation files. One row per
// subcommand; a new subcommand is a file of its own plus a row here.

#include <cstring>
#include <iostream>
#include <string>

#include "tools/punktrita/subcommands.h"

namespace {

const Subcommand kSubcommands[] = {
    {"info", "[--tsv] FILE...", "print the statistics of animation files", InfoCommand},
    {"build", "SOURCE OUT [--fonts DIR]", "compile a drawing source into an animation file",
     BuildCommand},
    {"preview", "[--as-shown] FILE OUT.png", "draw an animation file as a still picture", PreviewCommand},
};

int Usage(std::ostream& err) {
  err << "usage: punktrita COMMAND [ARGS...]\n\ncommands:\n";
  for (const Subcommand& command : kSubcommands) {
    err << "  " << command.name << " " << command.usage << "\n      " << command.summary << "\n";
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(std::cerr);
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
    Usage(std::cout);
    return 0;
  }
  for (const Subcommand& command : kSubcommands) {
    if (std::strcmp(argv[1], command.name) == 0) {
      return command.run(SubcommandArgs(argv + 2, argv + argc), std::cout, std::cerr);
    }
  }
  std::cerr << "punktrita: unknown command \"" << argv[1] << "\"\n";
  return Usage(std::cerr);
}
