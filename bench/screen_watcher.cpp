/*
 * Implements ScreenWatcher, which watches a screen rectangle through X shared memory. The
 * constructor opens the display, installs a process-wide X error handler that counts refusals,
 * creates a shared-memory XImage the size of the rectangle and then starts a thread running Run.
 * Run grabs into that image on a steady pace and compares each grab with a private copy of the
 * last one, recording a Seen with a reduced picture only when the pixels differ. Stop raises the
 * flag and joins, so seen_ and the grab counters, written only by the thread, are read after it.
 */
#include "bench/screen_watcher.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/clock.h"

namespace bench {
namespace {

// One grab every this often at most: fine enough to place a picture shown for a
// 60 Hz refresh within a millisecond or so, and leaves the machine to the show.
constexpr auto kGrabInterval = std::chrono::microseconds(1500);

// A grab the server refuses (the screen became smaller than the rectangle, as
// while a display mode changes) is skipped, not the end of the program.
std::atomic<int> refused_grabs{0};
// Returning 0 lets Xlib carry on; Run compares the count before and after each grab to tell a
// refused one.
int CountRefusal(Display*, XErrorEvent*) {
  ++refused_grabs;
  return 0;
}

// Created by the constructor and freed only by the destructor.
struct Shm {
  XShmSegmentInfo info{};
  XImage* image = nullptr;
};

}  // namespace

// Worked example: previous grab began at 1000 ns, this one ended at 2500 ns, so the picture
// appeared at 1750 ns, give or take 750 ns.
double ScreenWatcher::Seen::AppearedNs() const {
  return (static_cast<double>(previous_begin_ns) + static_cast<double>(grab_end_ns)) / 2;
}

double ScreenWatcher::Seen::UncertaintyNs() const {
  return (static_cast<double>(grab_end_ns) - static_cast<double>(previous_begin_ns)) / 2;
}

// On any failure error_ is set and no thread starts; the destructor still releases whatever was
// made.
ScreenWatcher::ScreenWatcher(const char* display_name, ScreenRect rect, int cell)
    : rect_(rect), cell_(cell) {
  Display* display = XOpenDisplay(display_name);
  if (!display) {
    error_ = "cannot open the display";
    return;
  }
  display_ = display;
  XSetErrorHandler(&CountRefusal);
  if (!XShmQueryExtension(display)) {
    error_ = "the X server has no MIT-SHM";
    return;
  }
  const int screen = DefaultScreen(display);
  if (rect_.width <= 0) {
    rect_ = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
  }
  Visual* visual = DefaultVisual(display, screen);
  auto* shm = new Shm;
  shm_ = shm;
  shm->image = XShmCreateImage(
      display, visual, static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
      &shm->info, static_cast<unsigned>(rect_.width), static_cast<unsigned>(rect_.height));
  // Run hands Reduce 4 bytes a pixel in this layout, so any other format is refused here.
  if (!shm->image || shm->image->bits_per_pixel != 32 || shm->image->red_mask != 0xff0000 ||
      shm->image->blue_mask != 0xff) {
    error_ = "the screen is not 32-bit BGRX";
    return;
  }
  const std::size_t bytes = static_cast<std::size_t>(shm->image->bytes_per_line) * rect_.height;
  shm->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm->info.shmid < 0) {
    error_ = "no shared memory";
    return;
  }
  shm->info.shmaddr = shm->image->data = static_cast<char*>(shmat(shm->info.shmid, nullptr, 0));
  shm->info.readOnly = False;
  XShmAttach(display, &shm->info);
  // XSync waits until the server has processed the attach, so both sides are attached before the
  // segment is marked for removal.
  XSync(display, False);
  // Gone once both sides have detached, even if we die.
  shmctl(shm->info.shmid, IPC_RMID, nullptr);
  thread_ = std::thread([this] { Run(); });
}

// Stop comes first so the thread no longer reads the image. data is cleared because it points at
// shared memory that XDestroyImage must not free.
ScreenWatcher::~ScreenWatcher() {
  Stop();
  auto* display = static_cast<Display*>(display_);
  if (auto* shm = static_cast<Shm*>(shm_)) {
    if (shm->info.shmaddr) {
      XShmDetach(display, &shm->info);
      shmdt(shm->info.shmaddr);
    }
    if (shm->image) {
      shm->image->data = nullptr;
      XDestroyImage(shm->image);
    }
    delete shm;
  }
  if (display) XCloseDisplay(display);
}

// A second call finds the thread not joinable and only sets the flag.
void ScreenWatcher::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Example: 3 grabs beginning at 0, 1.5 and 3 ms give 3 ms over 2 gaps, so 1.5 ms. With fewer than
// two grabs the result is 0.
double ScreenWatcher::mean_grab_interval_ms() const {
  return grabs_ > 1 ? static_cast<double>(last_grab_ns_ - first_grab_ns_) / 1e6 /
                          static_cast<double>(grabs_ - 1)
                    : 0;
}

void ScreenWatcher::Run() {
  auto* display = static_cast<Display*>(display_);
  auto* shm = static_cast<Shm*>(shm_);
  const Window root = DefaultRootWindow(display);
  const std::size_t stride = static_cast<std::size_t>(shm->image->bytes_per_line);
  const std::size_t bytes = stride * rect_.height;
  std::vector<std::uint8_t> last(bytes);
  std::uint64_t previous_begin = 0;
  bool have_last = false;
  auto next = std::chrono::steady_clock::now();
  while (!stop_) {
    const std::uint64_t begin = platform::MonotonicNanos();
    // XShmGetImage waits for the server's reply: the copy was made in between.
    const int refused = refused_grabs;
    const bool grabbed = XShmGetImage(display, root, shm->image, rect_.x, rect_.y, AllPlanes);
    const std::uint64_t end = platform::MonotonicNanos();
    if (!grabbed || refused_grabs != refused) {
      // After a refusal the next good grab counts as a new picture, since the screen may have
      // changed unseen.
      have_last = false;
      std::this_thread::sleep_for(kGrabInterval);
      continue;
    }
    if (grabs_++ == 0) first_grab_ns_ = begin;
    last_grab_ns_ = begin;
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(shm->image->data);
    if (!have_last || std::memcmp(pixels, last.data(), bytes) != 0) {
      Seen seen;
      // With no trusted previous grab, the span shrinks to this grab alone.
      seen.previous_begin_ns = have_last ? previous_begin : begin;
      seen.grab_begin_ns = begin;
      seen.grab_end_ns = end;
      seen.picture = Reduce(pixels, rect_.width, rect_.height, stride, 4, cell_);
      seen_.push_back(std::move(seen));
      std::memcpy(last.data(), pixels, bytes);
      have_last = true;
    }
    // Updated on every grab, even an unchanged one, so the next change is bracketed by the latest
    // grab that still showed the old picture.
    previous_begin = begin;
    next += kGrabInterval;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;  // behind: grab again at once, never in a burst
    std::this_thread::sleep_until(next);
  }
}

}  // namespace bench
