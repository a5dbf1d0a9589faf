#pragma once

#include <string>
#include <vector>

// punktrita build SOURCE OUT [--fonts DIR]: compiles a drawing source into an
// animation file. punktrita preview FILE OUT.png: draws an animation file as a
// still. Both take the words after the subcommand and return the exit code.
int BuildCommand(const std::vector<std::string>& args);
int PreviewCommand(const std::vector<std::string>& args);
