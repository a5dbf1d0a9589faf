#pragma once
// When the frame being drawn will be on screen, so that the show can be drawn
// at the music heard then rather than at the music heard when the frame began.
//
// The driver feeds it with its own time stamps: when each frame begins, when
// its swap is called and when the swap returns. Swaps that return on a grid of
// the display's refresh (vertical sync) lock a grid of refresh times, followed
// by a phase-locked loop that ignores a swap off the grid (a dropped frame, a
// late wake-up); the frame is then seen at the first refresh after its render
// is done. Without such a grid (no vertical sync) the frame is seen when its
// swap returns, which comes the frame's usual length after it begins (a median,
// so one slow frame does not move it). A window system that knows the time
// itself (a browser's animation frame) passes it in instead.
//
// The lead handed out never jumps when the way of estimating changes (at the
// start, at a fullscreen toggle, when the grid is won or lost): the difference
// is taken in slowly, a fraction of a millisecond a frame.

#include <array>
#include <cstdint>

class PresentationEstimator {
 public:
  // The display's refresh as it reports it, in Hz; 0 (or another figure no
  // display runs at) when it does not know, and the swaps' own pace is taken.
  void SetRefresh(double hz);

  // A frame begins at `now`: how long until it is on screen, in ns. With
  // `presentation` (0: none) the window system's own expected time is taken.
  double FrameBegins(std::uint64_t now, std::uint64_t presentation = 0);
  // That frame's swap was called at `called` and returned at `returned`.
  void Swapped(std::uint64_t called, std::uint64_t returned);

  // Whether swaps return on the refresh grid.
  bool locked() const { return locked_; }
  double period_ns() const { return period_ns_; }

 private:
  static constexpr int kHistory = 16;
  enum class Method { None, FrameLength, Grid, WindowSystem };

  double RawLead(std::uint64_t now, std::uint64_t presentation, Method& method) const;
  void FollowGrid(double returned);
  void UpdatePeriod();

  double reported_period_ns_ = 0;  // from the display; 0: unknown
  double period_ns_ = 0;           // in use: reported, else measured
  double grid_ns_ = 0;             // one refresh time of the grid
  bool grid_valid_ = false;
  bool locked_ = false;
  int off_grid_in_a_row_ = 0;

  // The last kHistory frames, oldest overwritten first.
  std::array<double, kHistory> render_ns_{};    // begin to swap call
  std::array<double, kHistory> length_ns_{};    // begin to swap return
  std::array<double, kHistory> interval_ns_{};  // swap return to swap return
  std::array<bool, kHistory> on_grid_{};
  int frames_ = 0;

  std::uint64_t begun_ns_ = 0;
  bool begun_ = false;
  double last_return_ns_ = -1;

  Method method_ = Method::None;
  double lead_ns_ = 0;  // last handed out
  double bias_ns_ = 0;  // what is still being taken in after a change of method
};
