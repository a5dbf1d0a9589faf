/*
 * Draws one progress line on standard error, redrawn in place with a carriage return. Update
 * limits redraws to one per 0.1 s, and Finish draws the last line unconditionally. Speed and time
 * left come from the frames done over the monotonic time since construction.
 */
#include "tools/capture/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/clock.h"

namespace {
constexpr int kBarWidth = 30;
constexpr std::uint64_t kRedrawNs = 100'000'000;
}  // namespace

// total_ of at least 1 keeps the divisions in Draw from dividing by zero.
ProgressBar::ProgressBar(long total, int fps)
    : total_(std::max(total, 1L)),
      fps_(std::max(fps, 1)),
      startNs_(platform::MonotonicNanos()),
      terminal_(isatty(2) != 0) {}

void ProgressBar::Update(long done) {
  if (!terminal_) return;
  const std::uint64_t now = platform::MonotonicNanos();
  if (now - lastDrawNs_ < kRedrawNs) return;
  lastDrawNs_ = now;
  Draw(done);
}

void ProgressBar::Finish() {
  Draw(total_);
  std::fputc('\n', stderr);
}

void ProgressBar::Draw(long done) {
  done = std::clamp(done, 0L, total_);
  const double seconds = (platform::MonotonicNanos() - startNs_) / 1e9;
  const double fps = seconds > 0 ? done / seconds : 0.0;
  // Example: 300 of 1000 frames in 10 s is 30 fps, leaving 700 / 30 + 0.5, so 23 seconds.
  const long left = fps > 0 ? static_cast<long>((total_ - done) / fps + 0.5) : 0;
  // The bar scales done to 30 characters: 300 of 1000 frames fill 9 of them.
  const int filled = static_cast<int>(kBarWidth * done / total_);
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
  std::fprintf(stderr, "\r[%s] %ld/%ld frames  %.1f fps  %.2fx real time  %ld:%02ld left ",
               bar.c_str(), done, total_, fps, fps / fps_, left / 60, left % 60);
  std::fflush(stderr);
}
