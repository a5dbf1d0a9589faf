// punktrita: the drawing makers' tool for line animation files. The commands
// are in tools/punktrita/cli.cpp.

#include <iostream>
#include <string>
#include <vector>

#include "tools/punktrita/cli.h"

int main(int argc, char** argv) {
  return RunPunktrita(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
