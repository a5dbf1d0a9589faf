// A console's Ctrl+C, Ctrl+Break or close as a request to leave the show, the
// counterpart of SIGINT and SIGTERM. The handler runs on a thread of the
// system's: it only raises the flag, which the frame loop reads.

#include <atomic>

#include "app/quit_signals.h"
#include "platform/win32/win32.h"

namespace {

std::atomic<bool> signalled{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  signalled = true;
  return TRUE;
}

}  // namespace

// A GUI program has a console only when started from one with a console of its
// own attached; without one there is no Ctrl+C to hear.
void InstallQuitSignals() {
  if (GetConsoleWindow() != nullptr) SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool QuitSignalled() { return signalled; }

// No descriptor to wait on: the Windows dialog does not watch for the request.
int QuitSignalFd() { return -1; }
