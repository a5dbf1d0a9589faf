#pragma once
// X keeps a display mode that a client set after the client is gone, so a show
// that dies in fullscreen (SIGKILL, a crash) would leave the desktop in its
// mode. The guard is a small process forked while the program is still single-
// threaded, holding the other end of a socket: armed before a switch, it saves
// the screen's RandR configuration; disarmed once the program has put the mode
// back itself. If the socket closes while armed, the program died, and the
// guard puts the saved configuration back.

namespace platform {

class DisplayModeGuard {
 public:
  // Forks the guard; without X (no DISPLAY) or when the fork fails there is none,
  // and arming does nothing.
  DisplayModeGuard();
  ~DisplayModeGuard();
  DisplayModeGuard(const DisplayModeGuard&) = delete;
  DisplayModeGuard& operator=(const DisplayModeGuard&) = delete;

  // Before switching: returns once the guard has saved the current configuration
  // (or after a short wait, if it does not answer).
  void Arm();
  // After the program itself has restored the desktop's mode.
  void Disarm();

 private:
  int socket_ = -1;
  bool armed_ = false;
};

}  // namespace platform
