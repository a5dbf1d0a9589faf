// Prints what the shell test library needs of the setup dialog's model, as
// shell assignments for eval: the caption the dialog window is found by and
// the preset mode that Enter starts the show in.
#include <cstdio>
#include <string>

#include "setup/dialog_model.h"

namespace {

// In single quotes, where only a quote itself needs care.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int main() {
  const DemoSettings preset = setup::PresetSettings();
  std::printf("DIALOG_TITLE=%s\n", Quoted(setup::kCaption).c_str());
  std::printf("PRESET_MODE=%dx%d\n", preset.Width, preset.Height);
  return 0;
}
