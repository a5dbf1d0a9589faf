// punktrita's command line, read by CLI11: one subcommand per file of this
// folder, declared here with its options.

#include "tools/punktrita/cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>

#include "tools/drawing/compile.h"
#include "tools/punktrita/subcommands.h"

namespace {

constexpr int kUsageStatus = 2;

// CLI11's messages can span lines; a script reading stderr gets one.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int RunPunktrita(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"The drawing makers' tool for line animation files.", "punktrita"};
  app.set_version_flag("--version", "punktrita " VOSTREL_VERSION);
  app.require_subcommand(0, 1);
  app.footer("Examples are in the manual page punktrita(1).");

  InfoOptions info;
  CLI::App* infoCommand = app.add_subcommand("info", "print the statistics of animation files");
  infoCommand->add_flag("--tsv", info.tsv, "one tab-separated row per frame, with a header");
  infoCommand->add_option("FILE", info.files, "animation files")->required();

  BuildOptions build;
  build.fontDir = drawing::kDefaultFontDir;
  CLI::App* buildCommand =
      app.add_subcommand("build", "compile a drawing source into an animation file");
  buildCommand->add_option("SOURCE", build.source, "the drawing source")->required();
  buildCommand->add_option("OUT", build.out, "the animation file to write")->required();
  buildCommand->add_option("--fonts", build.fontDir, "the Hershey fonts' folder")
      ->type_name("DIR")
      ->capture_default_str();

  PreviewOptions preview;
  CLI::App* previewCommand =
      app.add_subcommand("preview", "draw an animation file as a still picture");
  previewCommand->add_flag("--as-shown", preview.asShown,
                           "squeeze the canvas to the square the show maps it onto");
  previewCommand->add_option("FILE", preview.file, "the animation file")->required();
  previewCommand->add_option("OUT.png", preview.png, "the PNG to write")->required();

  // Unknown words are collected rather than refused, so that a mistyped
  // command is named as such instead of as a missing one. Set after the
  // subcommands, which would otherwise take it over.
  app.allow_extras();

  // CLI11 takes the arguments last first. `punktrita help` is the older
  // spelling of --help.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  if (!reversed.empty() && reversed.back() == "help") reversed.back() = "--help";
  try {
    app.parse(std::move(reversed));
    const std::vector<std::string> extras = app.remaining(true);
    const bool commandGiven = !app.get_subcommands().empty();
    if (!extras.empty() && !commandGiven && extras.front()[0] != '-') {
      throw CLI::ParseError("unknown command \"" + extras.front() + "\"", kUsageStatus);
    }
    if (!extras.empty()) {
      throw CLI::ParseError("unknown option \"" + extras.front() + "\"", kUsageStatus);
    }
    if (!commandGiven) throw CLI::ParseError("a command is required", kUsageStatus);
  } catch (const CLI::Success& done) {  // --help, --version
    return app.exit(done, out, err);
  } catch (const CLI::ParseError& error) {
    err << "punktrita: " << OneLine(error.what()) << " (punktrita --help lists the options)\n";
    return kUsageStatus;
  }

  if (infoCommand->parsed()) return InfoCommand(info, out, err);
  if (buildCommand->parsed()) return BuildCommand(build, out, err);
  return PreviewCommand(preview, out, err);
}
