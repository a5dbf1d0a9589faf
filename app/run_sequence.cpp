#include "app/run_sequence.h"

#include <FL/Fl.H>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/quit_signals.h"
#include "app/signal_hooks.h"
#include "platform/dialog_display.h"
#include "platform/window_system.h"
#include "setup/demo_setup_dia.h"
#include "setup/dialog_model.h"

TBrasmoDemoSetup* BrasmoDemoSetup = nullptr;

namespace {

// Once the dialog has closed, the toolkit's loop runs only inside a message box.
// The exit code a quit signal then ends the program with; -1 during the dialog.
int ExitCodeDuringBox = -1;

// A signal while a toolkit loop runs closes whatever is open. In the dialog
// (its drop-down open or not) the loop returns as if cancelled. A box of the
// show phase comes up only while no mode is switched and no show window
// exists (the framework gives both back before it reports), so the program
// ends right there: carrying on would open the window the box was about.
void OnQuitSignal(int fd, void*) {
  char drained[16];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  if (BrasmoDemoSetup != nullptr && BrasmoDemoSetup->shown()) BrasmoDemoSetup->Close();
  platform::DismissDialogWindows();
  if (ExitCodeDuringBox >= 0) std::exit(ExitCodeDuringBox);
}

void RunDialog() {
  BrasmoDemoSetup = new TBrasmoDemoSetup();  // owned by the process, like the toolkit's main form
  BrasmoDemoSetup->copy_label(setup::kCaption);
  DemoSettings& settings = BrasmoDemoSetup->Settings;
  settings = setup::PresetSettings();

  if (QuitSignalled()) return;  // a signal before the dialog: leave as cancelled
  if (!platform::OpenDialogDisplay()) throw platform::NoDialogDisplay();
  // Watched for the rest of the run: message boxes of the show phase run the
  // toolkit's loop too.
  if (QuitSignalFd() >= 0) Fl::add_fd(QuitSignalFd(), FL_READ, OnQuitSignal);
  BrasmoDemoSetup->show();
  Fl::run();
  // The dialog is off the screen before the show's window appears.
  platform::FlushDialogDisplay();
  // A signal that came as the dialog closed still means: no show.
  if (QuitSignalled()) settings.Cancelled = true;
  ExitCodeDuringBox = 0;
}

}  // namespace

int RunProgram(const DemoHooks& show) {
  InstallQuitSignals();
  try {
    RunDialog();
    RunGLWindow(&BrasmoDemoSetup->Settings, QuitOnSignal(show));
    return 0;
  } catch (const platform::NoDialogDisplay& error) {
    std::fprintf(stderr, "vostrel: %s\n", error.what());  // no box can be shown either
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vostrel: %s\n", error.what());
    ExitCodeDuringBox = 1;
    platform::Windows().MessageBox(error.what(), "Error");
    return 1;
  }
}
