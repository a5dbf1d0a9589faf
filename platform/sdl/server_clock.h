#pragma once
// The frame a sound server is playing, from its timing reports of our stream.
//
// A report says how far the server has read (less what its sink holds) at a
// time. PulseAudio reads smoothly, so any one report moved on by its age is
// right. PipeWire reads a whole graph quantum (up to 42.7 ms) at the start of
// each cycle and sends the index with a time stamp from somewhere in the
// cycle: a report then lies above the frame being played by anything from
// nothing to a quantum, and moved on by its age it runs ahead by that much,
// jumping at each report. So the reports are taken as points of a line: its
// rate fitted through all of them since the stream last started to play or fell behind
// (the server's clock drifts from ours by hundreds of ppm), placed at their
// lower envelope over the last stretch, where the reports sit that were sent
// just before a new quantum was taken. No quantum phase of any one report
// matters then, and a smooth server's line is its reports'.

#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

class ServerClock {
 public:
  // The stretch whose lowest report places the line: enough reports at the
  // rate the output asks for them to meet every phase of a quantum, short
  // enough that the server's drift over it does not matter.
  static constexpr std::uint64_t kEnvelopeNs = 5'000'000'000;
  // The rate is fitted once the reports span this long; before, the nominal.
  static constexpr std::uint64_t kFitNs = 4'000'000'000;

  explicit ServerClock(int rate) : rate_(rate) {}

  // A report: at monotonic time `ns` the server played `frame` (its read index
  // less its sink's latency), and says whether the stream plays. A report not
  // playing (not started yet, or run dry) starts a new line with the next.
  void Report(std::uint64_t ns, double frame, bool playing);
  // The frame being played at monotonic time `ns`; nothing without a report.
  std::optional<double> FrameAt(std::uint64_t ns) const;
  // Frames a second of the line now (the nominal rate before the fit).
  double rate() const;

 private:
  struct Point {
    double s;  // seconds since the line started
    double frame;
  };
  int rate_;
  bool playing_ = false;
  bool have_ = false;
  std::uint64_t origin_ns_ = 0;  // the line's first report
  double last_frame_ = 0;        // the last report's, for a stream that does not play
  std::deque<Point> recent_;     // within kEnvelopeNs of the newest
  // Least-squares sums of every point of the line.
  double n_ = 0, sum_s_ = 0, sum_f_ = 0, sum_ss_ = 0, sum_sf_ = 0, span_s_ = 0;
};

}  // namespace platform
