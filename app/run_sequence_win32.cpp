// The run sequence of the Windows program: the native setup dialog, then the show.

#include <exception>

#include "app/quit_signals.h"
#include "app/run_sequence.h"
#include "app/signal_hooks.h"
#include "platform/portable/mp3_decoder.h"
#include "platform/resources.h"
#include "platform/window_system.h"
#include "setup/demo_setup_dia_win32.h"
#include "setup/dialog_model.h"

TBrasmoDemoSetup* BrasmoDemoSetup = nullptr;

namespace {

void RunDialog() {
  BrasmoDemoSetup = new TBrasmoDemoSetup();  // owned by the process, like the toolkit's main form
  BrasmoDemoSetup->SetCaption(setup::kCaption);
  BrasmoDemoSetup->Settings = setup::PresetSettings();
  if (QuitSignalled()) return;  // Ctrl+C before the dialog: leave as cancelled
  BrasmoDemoSetup->Run();
}

// The system's MP3 codec is an optional component (server editions, N editions
// without their media pack). Without it the show runs on a silent clock; the
// user is told once, before the show, rather than left wondering.
void SayWhenTheMusicCannotPlay(const DemoSettings& settings) {
  if (settings.Cancelled || platform::OpenMp3Frames(platform::FindResource("MP3_MUSIK"), 44100)) {
    return;
  }
  platform::Windows().MessageBox(
      "The music cannot be played: this Windows has no MP3 codec (an optional component; "
      "on N editions it comes with the Media Feature Pack).\n\nThe demo runs without sound.",
      "Vostrel");
}

}  // namespace

int RunProgram(const DemoHooks& show) {
  InstallQuitSignals();
  try {
    RunDialog();
    SayWhenTheMusicCannotPlay(BrasmoDemoSetup->Settings);
    RunGLWindow(&BrasmoDemoSetup->Settings, QuitOnSignal(show));
    return 0;
  } catch (const std::exception& error) {
    // A GUI program has no console to write to: the box is the report.
    platform::Windows().MessageBox(error.what(), "Error");
    return 1;
  }
}
