#pragma once
// The picture's lag behind the sound on a real sound server: each frame's time
// and the music time it was drawn for, against the music heard at that moment
// in a recording of the sink's monitor.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/monitor_recorder.h"

namespace bench {

// The sink's latency as the server reports it (`pactl list sinks`), in ms; -1
// when it gives none.
double SinkLatencyMs(const char* sink);

class ServerLag {
 public:
  ServerLag();  // starts recording $VOSTREL_SINK.monitor
  bool ok() const { return recorder_ && recorder_->ok(); }
  // A frame seen from `ns` on (its swap returned then) that showed the music at
  // `music_ms`, with the sink's latency as the output's stream last heard it
  // from the server (negative when it has no report: the server's figure for
  // the sink at the end is taken then).
  void Frame(std::uint64_t ns, double music_ms, double sink_latency_ms) {
    frames_.push_back({ns, music_ms, sink_latency_ms});
  }
  // Also write every frame's lags, one line each, to `path` (for a plot of how
  // the lag moves through the show).
  void WriteFramesTo(std::string path) { frames_path_ = std::move(path); }
  // Prints the figures and returns the summary line; `fps` 0 is unthrottled.
  std::string Report(const char* output, double fps, long frames, double shown_ms);

 private:
  struct Shown {
    std::uint64_t ns;
    double music_ms;
    double sink_latency_ms;
  };
  std::unique_ptr<MonitorRecorder> recorder_;
  std::vector<Shown> frames_;
  double sink_latency_ms_ = -1;
  std::string frames_path_;
};

}  // namespace bench
