#pragma once
// Watches a rectangle of an X screen as a viewer would: grabs the server's
// framebuffer over and over on a thread of its own, each grab stamped with the
// monotonic clock, and keeps every distinct picture once, with when it was
// first seen. The pictures are kept small (box sums of `cell` x `cell` pixels)
// so that a whole show fits in memory.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bench/show_matcher.h"

namespace bench {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;  // width 0: the whole screen
};

class ScreenWatcher {
 public:
  struct Seen {
    // The grab that first showed the picture ran from `grab_begin_ns` to
    // `grab_end_ns`; the one before it, still showing the previous picture,
    // began at `previous_begin_ns`. The picture appeared between the two.
    std::uint64_t previous_begin_ns = 0, grab_begin_ns = 0, grab_end_ns = 0;
    CellPicture picture;
    // The middle of that span, and half its width: when the picture appeared.
    double AppearedNs() const;
    double UncertaintyNs() const;
  };

  // Watches `rect` of `display` (nullptr: $DISPLAY), `cell` pixels a cell.
  ScreenWatcher(const char* display, ScreenRect rect, int cell);
  ~ScreenWatcher();
  ScreenWatcher(const ScreenWatcher&) = delete;
  ScreenWatcher& operator=(const ScreenWatcher&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int width() const { return rect_.width; }
  int height() const { return rect_.height; }
  void Stop();
  // After Stop: the pictures in the order they appeared, and how often the
  // screen was grabbed.
  const std::vector<Seen>& seen() const { return seen_; }
  std::uint64_t grabs() const { return grabs_; }
  double mean_grab_interval_ms() const;

 private:
  void Run();

  std::string error_;
  ScreenRect rect_;
  int cell_;
  void* display_ = nullptr;  // Display*
  void* image_ = nullptr;    // XImage*
  void* shm_ = nullptr;      // XShmSegmentInfo*
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<Seen> seen_;
  std::uint64_t grabs_ = 0, first_grab_ns_ = 0, last_grab_ns_ = 0;
};

}  // namespace bench
