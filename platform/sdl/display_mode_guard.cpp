#include "platform/sdl/display_mode_guard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace platform {

namespace {

constexpr char kArm = 'A';
constexpr char kDisarm = 'D';
constexpr char kArmed = 'a';
constexpr int kArmReplyTimeoutMs = 2000;
constexpr int kGuardFd = 3;

struct CrtcSetting {
  RRCrtc crtc;
  RRMode mode;
  int x, y;
  Rotation rotation;
  std::vector<RROutput> outputs;
};

struct ScreenSetting {
  int width = 0, height = 0, widthMm = 0, heightMm = 0;
  std::vector<CrtcSetting> crtcs;
};

ScreenSetting Save(Display* display) {
  ScreenSetting saved;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  saved.width = DisplayWidth(display, screen);
  saved.height = DisplayHeight(display, screen);
  saved.widthMm = DisplayWidthMM(display, screen);
  saved.heightMm = DisplayHeightMM(display, screen);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return saved;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (info == nullptr) continue;
    saved.crtcs.push_back({resources->crtcs[i], info->mode, info->x, info->y, info->rotation,
                           std::vector<RROutput>(info->outputs, info->outputs + info->noutput)});
    XRRFreeCrtcInfo(info);
  }
  XRRFreeScreenResources(resources);
  return saved;
}

// As xrandr does it: the screen grows to hold both the current and the saved
// layout, the CRTCs take their saved modes, then the screen takes its saved size.
void Restore(Display* display, ScreenSetting& saved) {
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return;
  XGrabServer(display);
  const int width = std::max(saved.width, DisplayWidth(display, screen));
  const int height = std::max(saved.height, DisplayHeight(display, screen));
  XRRSetScreenSize(display, root, width, height, saved.widthMm, saved.heightMm);
  for (CrtcSetting& crtc : saved.crtcs) {
    XRRSetCrtcConfig(display, resources, crtc.crtc, CurrentTime, crtc.x, crtc.y, crtc.mode,
                     crtc.rotation, crtc.outputs.data(), static_cast<int>(crtc.outputs.size()));
  }
  XRRSetScreenSize(display, root, saved.width, saved.height, saved.widthMm, saved.heightMm);
  XUngrabServer(display);
  XSync(display, False);
  XRRFreeScreenResources(resources);
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }
int LeaveOnLostX(Display*) { _exit(0); }

[[noreturn]] void RunGuard() {
  // The terminal's Ctrl+C and a closed terminal reach the whole process group:
  // the guard outlives the program on purpose, and ends when the socket closes.
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) std::signal(signal, SIG_IGN);
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(LeaveOnLostX);
  Display* display = nullptr;
  ScreenSetting saved;
  bool armed = false;
  for (;;) {
    char command = 0;
    const ssize_t got = read(kGuardFd, &command, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the program is gone
    if (command == kArm) {
      if (display == nullptr) display = XOpenDisplay(nullptr);
      if (display != nullptr) {
        saved = Save(display);
        armed = true;
      }
      [[maybe_unused]] const ssize_t sent = send(kGuardFd, &kArmed, 1, MSG_NOSIGNAL);
    } else if (command == kDisarm) {
      armed = false;
      if (display != nullptr) XCloseDisplay(display);
      display = nullptr;
    }
  }
  if (armed && display != nullptr) Restore(display, saved);
  _exit(0);
}

}  // namespace

DisplayModeGuard::DisplayModeGuard() {
  const char* x = std::getenv("DISPLAY");
  if (x == nullptr || *x == '\0') return;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    // Nothing of the program's may stay open here: an inherited X connection
    // would keep the dead program's windows on the screen, and an inherited
    // stderr would keep whoever reads the program's output waiting for its end
    // while the guard lives on (it says nothing itself).
    if (ends[1] != kGuardFd) dup2(ends[1], kGuardFd);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    close_range(kGuardFd + 1, ~0u, 0);
    RunGuard();
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return;
  }
  socket_ = ends[0];
}

DisplayModeGuard::~DisplayModeGuard() {
  if (socket_ >= 0) close(socket_);
}

void DisplayModeGuard::Arm() {
  if (socket_ < 0 || armed_) return;
  if (send(socket_, &kArm, 1, MSG_NOSIGNAL) != 1) return;
  armed_ = true;
  pollfd reply{socket_, POLLIN, 0};
  if (poll(&reply, 1, kArmReplyTimeoutMs) == 1) {
    char answer = 0;
    [[maybe_unused]] const ssize_t got = read(socket_, &answer, 1);
  }
}

void DisplayModeGuard::Disarm() {
  if (socket_ < 0 || !armed_) return;
  [[maybe_unused]] const ssize_t sent = send(socket_, &kDisarm, 1, MSG_NOSIGNAL);
  armed_ = false;
}

}  // namespace platform
