#pragma once
// A one-line progress bar on the terminal: frames done, speed (frames a second
// and times real time) and time left. Without a terminal on standard error
// only the final line is printed, for the log.

#include <cstdint>

class ProgressBar {
 public:
  // `total` frames of a capture at `fps` frames per second of show time.
  ProgressBar(long total, int fps);
  void Update(long done);  // redraws at most ten times a second
  void Finish();           // the final line, always printed

 private:
  void Draw(long done);
  long total_;
  int fps_;
  std::uint64_t startNs_;
  std::uint64_t lastDrawNs_ = 0;
  bool terminal_;
};
