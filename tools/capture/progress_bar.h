#pragma once
// A one-line progress bar on the terminal: frames done, speed, time left.

#include <cstdint>

class ProgressBar {
 public:
  explicit ProgressBar(long total);
  void Update(long done);  // redraws at most ten times a second
  void Finish();           // the final line, always printed

 private:
  void Draw(long done);
  long total_;
  std::uint64_t startNs_;
  std::uint64_t lastDrawNs_ = 0;
  bool terminal_;
};
