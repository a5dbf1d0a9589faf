#include "app/run_sequence.h"

#include <FL/Fl.H>

#include <cstdio>
#include <exception>
#include <unistd.h>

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

// A signal during the dialog leaves it as the close box would: cancelled.
void OnSignalDuringDialog(int fd, void*) {
  char drained[16];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  if (BrasmoDemoSetup != nullptr && BrasmoDemoSetup->shown()) BrasmoDemoSetup->Close();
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
  if (QuitSignalFd() >= 0) Fl::add_fd(QuitSignalFd(), FL_READ, OnSignalDuringDialog);
  BrasmoDemoSetup->show();
  Fl::run();
  if (QuitSignalFd() >= 0) Fl::remove_fd(QuitSignalFd());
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
