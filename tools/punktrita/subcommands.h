#pragma once
// The subcommands of punktrita, each in its own file. A subcommand gets the
// arguments after its name and writes to the given streams, so tests can run it
// in-process; it returns the process exit code.

#include <iosfwd>
#include <string>
#include <vector>

using SubcommandArgs = std::vector<std::string>;
using SubcommandMain = int (*)(const SubcommandArgs& args, std::ostream& out, std::ostream& err);

struct Subcommand {
  const char* name;
  const char* usage;  // arguments, as shown in the help
  const char* summary;
  SubcommandMain run;
};

// Statistics of animation files, as the loader sees them.
int InfoCommand(const SubcommandArgs& args, std::ostream& out, std::ostream& err);

// Compiles a drawing source into an animation file (tools/drawing).
int BuildCommand(const SubcommandArgs& args, std::ostream& out, std::ostream& err);

// Draws an animation file's first frame as a PNG still.
int PreviewCommand(const SubcommandArgs& args, std::ostream& out, std::ostream& err);
