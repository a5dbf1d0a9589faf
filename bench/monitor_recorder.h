#pragma once
// Records a sound server's sink monitor on a thread of its own, with the time
// each recorded frame was captured, and finds in the recording where a known
// piece of music was at any moment: the ear of the A/V lock benchmark.

#include <pulse/simple.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class MonitorRecorder {
 public:
  // Starts recording `source` (e.g. "sink.monitor") as 16-bit stereo at `rate`,
  // asking the server for `fragment_ms` at a time. A small fragment makes
  // PipeWire run its whole graph in small quanta, which changes how the
  // streams it measures are played: an outside observer asks for a large one.
  // With `server_latency` each read's frames are dated back by the latency the
  // server reports for the record stream; without, by when the read returned
  // alone (the freshest frame of each burst arrives as it is captured; the
  // server's figure for a stream with large fragments counts the fragment).
  MonitorRecorder(const std::string& source, int rate, int fragment_ms = 10,
                  bool server_latency = true);
  // Records what `argv` (a recording program) writes to its standard output:
  // 16-bit stereo at `rate`, raw, dated by the reads. PipeWire's own recorder
  // (pw-record) takes the monitor natively, 2.9 ms sooner than its PulseAudio
  // service hands the same sound to a libpulse client.
  MonitorRecorder(const std::vector<std::string>& argv, int rate);
  ~MonitorRecorder();
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  bool ok() const { return stream_ != nullptr || pipe_ >= 0; }
  std::string error() const { return error_; }
  void Stop();
  // After Stop: what was recorded, 16-bit stereo.
  const std::vector<std::int16_t>& samples() const { return samples_; }

  // After Stop: the recorded frame captured at monotonic time `ns`, from the
  // early envelope of the reads' capture times over short stretches (the
  // server's sample clock drifts from the monotonic clock by hundreds of ppm),
  // and how far the reads lay behind that envelope (p95, ms).
  double FrameAt(std::uint64_t ns) const;
  double fit_residual_ms() const { return residual_ms_; }
  double mean_record_latency_ms() const { return mean_latency_ms_; }

  // After Stop: the frame of `music` (16-bit stereo) heard at recorded frame
  // `frame`, from the nearest stretch where the recording equals the music
  // sample for sample; nothing when no such stretch lies within `reach` frames.
  void Match(const std::vector<std::int16_t>& music);
  std::optional<double> MusicFrameAt(double frame, double reach) const;
  std::size_t matched() const { return matches_.size(); }
  std::size_t chunks() const { return samples_.size() / 2 / kChunk; }
  // Runs of exact silence of 16 frames or more between the first and the last match.
  int silent_runs() const { return silent_runs_; }
  double silent_ms() const { return silent_ms_; }
  // The recorded frame where the first of those runs begins; none without one.
  std::optional<double> first_dropout() const { return first_dropout_; }

 private:
  static constexpr std::size_t kChunk = 441;  // 10 ms
  void Run();
  void MatchByCorrelation(const std::vector<std::int16_t>& music);
  void SmoothEnvelope();

  int rate_;
  bool server_latency_;
  pa_simple* stream_ = nullptr;
  int pipe_ = -1;   // the recording program's output
  int child_ = -1;  // its process
  std::string error_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::int16_t> samples_;
  std::vector<std::uint8_t> pending_;                // bytes of a frame not yet whole
  std::vector<std::pair<double, double>> reads_;     // (frames so far, capture time in ns)
  double slope_ = 0;                                 // frames a nanosecond, nominal
  std::vector<std::pair<double, double>> envelope_;  // (ns, ns of frame 0) per stretch
  double residual_ms_ = 0, mean_latency_ms_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> matches_;  // (recorded frame, music frame)
  int silent_runs_ = 0;
  double silent_ms_ = 0;
  std::optional<double> first_dropout_;
};

}  // namespace bench
