#pragma once
// One note of one instrument, rendered into a track's stereo buffer.
#include <vector>

#include "tools/synth/automation.h"
#include "tools/synth/rng.h"
#include "tools/synth/score.h"

namespace synth {

struct StereoBuffer {
  std::vector<float> left, right;
  explicit StereoBuffer(long length = 0) : left(length, 0.0f), right(length, 0.0f) {}
  long Length() const { return static_cast<long>(left.size()); }
  void Clear() {
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);
  }
};

struct NoteEvent {
  long start = 0;  // sample
  long gate = 0;   // samples the key is held
  std::vector<double> notes;
  double velocity = 1.0;
  double previous_note = -1.0;  // the track's last pitch, for glides; -1 when none
};

// Adds the note to `out`. `bright` shifts filter cutoffs by octaves over time;
// `noise` is the track's own generator, so tracks do not disturb each other.
void RenderNote(const Instrument& instrument, const NoteEvent& note, const Automation& bright,
                int rate, Rng& noise, StereoBuffer& out);

}  // namespace synth
