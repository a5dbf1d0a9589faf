#pragma once
// punktrita's command line: parses `args` (without the program's name) and runs
// the subcommand it names. Help and the version go to `out` with status 0; a
// bad command line is one line on `err` and status 2.

#include <iosfwd>
#include <string>
#include <vector>

int RunPunktrita(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
