#include "app/quit_signals.h"

#include <SDL2/SDL_hints.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t signalled = 0;
int pipeEnds[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
  signalled = 1;
  const char byte = 1;
  // A full pipe already wakes the reader; a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
}

}  // namespace

void InstallQuitSignals() {
  // Must precede every SDL initialisation: SDL's handlers would turn the
  // signals into its own quit event, which the dialog phase never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) pipeEnds[0] = pipeEnds[1] = -1;
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaction(signal, &action, nullptr);
}

bool QuitSignalled() { return signalled != 0; }

int QuitSignalFd() { return pipeEnds[0]; }
