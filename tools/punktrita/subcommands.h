#pragma once
// The subcommands of punktrita, each in its own file. A subcommand gets its
// options already parsed (tools/punktrita/cli.cpp) and writes to the given
// streams, so tests can run it in-process; it returns the process exit code.

#include <iosfwd>
#include <string>
#include <vector>

// Statistics of animation files, as the loader sees them.
struct InfoOptions {
  bool tsv = false;
  std::vector<std::string> files;
};
int InfoCommand(const InfoOptions& options, std::ostream& out, std::ostream& err);

// Compiles a drawing source into an animation file (tools/drawing).
struct BuildOptions {
  std::string source, out;
  std::string fontDir;  // the Hershey fonts' folder
};
int BuildCommand(const BuildOptions& options, std::ostream& out, std::ostream& err);

// Draws an animation file's first frame as a PNG still.
struct PreviewOptions {
  bool asShown = false;
  std::string file, png;
};
int PreviewCommand(const PreviewOptions& options, std::ostream& out, std::ostream& err);
