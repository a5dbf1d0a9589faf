#include "app/run_sequence.h"

#include <FL/Fl.H>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "app/quit_signals.h"
#include "app/signal_hooks.h"
#include "platform/dialog_display.h"
#include "platform/window_system.h"
#include "setup/demo_setup_dia.h"

TBrasmoDemoSetup* BrasmoDemoSetup = nullptr;

namespace {

// The blanks are part of the title line: three and three around the first
// dash, four and three around the second.
constexpr const char* kCaption = "Vostrel   -   By Brasmo    -   Presmund 3 - 2006";

// A signal while a toolkit loop runs (the dialog, its drop-down, a message box)
// closes whatever is open, so that the loop returns and the program ends: the
// dialog as if cancelled, a box as if answered.
void OnQuitSignal(int fd, void*) {
  char drained[16];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  if (BrasmoDemoSetup != nullptr && BrasmoDemoSetup->shown()) BrasmoDemoSetup->Close();
  platform::DismissDialogWindows();
}

void RunDialog() {
  BrasmoDemoSetup = new TBrasmoDemoSetup();  // owned by the process, like the toolkit's main form
  BrasmoDemoSetup->copy_label(kCaption);
  DemoSettings& settings = BrasmoDemoSetup->Settings;
  settings.Width = 1024;
  settings.Height = 768;
  settings.BitsPerPixel = 32;
  settings.Refresh = 60;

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
    platform::Windows().MessageBox(error.what(), "Error");
    return 1;
  }
}
