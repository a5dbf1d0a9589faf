/*
 * Renders a parsed score to interleaved 16-bit stereo. Plan walks the order list once and turns
 * cells into timed notes and ramps into automation. KickTimes and Pump turn the kick hits into a
 * side-chain envelope. RenderScore renders each track into a scratch buffer and sums it, after
 * gain, pan, level and ducking, into the dry mix and the delay and reverb buses. It then runs the
 * effects, folds everything back through DC removal, master level and a limiter, and dithers to 16
 * bits.
 */
#include "tools/synth/render.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/automation.h"
#include "tools/synth/dsp.h"
#include "tools/synth/effects.h"
#include "tools/synth/instruments.h"
#include "tools/synth/rng.h"

namespace synth {
namespace {

// Everything one track needs from the order list: its notes with held lengths, plus its level and
// bright automation.
struct TrackPlan {
  std::vector<NoteEvent> notes;
  Automation level{1.0}, bright{0.0};
};

// Walks the order list once and collects every note (with its held length) and
// every ramp of every track, in song time.
std::vector<TrackPlan> Plan(const Score& score, Automation& master_level) {
  std::vector<TrackPlan> plans(score.tracks.size());
  const long total = score.TotalSamples();
  std::vector<long> open(score.tracks.size(), -1);  // index of the note still held
  // Pitch of the track's last sounding note, handed to the next note for glides; -1 before the
  // first note.
  std::vector<double> last_pitch(score.tracks.size(), -1.0);
  long row = 0;
  for (int index : score.order) {
    const Pattern& pattern = score.patterns[index];
    // A pattern's ramps span its whole length: with row_samples 6300, a 16-row pattern at row 32
    // ramps over samples 201600 to 302400.
    const long start = row * score.row_samples, end = (row + pattern.rows) * score.row_samples;
    for (const Ramp& ramp : pattern.ramps) {
      if (ramp.track < 0) {
        master_level.AddRamp(start, end, ramp.from, ramp.to);
      } else {
        TrackPlan& plan = plans[ramp.track];
        (ramp.parameter == "level" ? plan.level : plan.bright)
            .AddRamp(start, end, ramp.from, ramp.to);
      }
    }
    // A track missing from this pattern gets no cells here, so a note it holds keeps sounding
    // through the pattern.
    for (const auto& [track, cells] : pattern.cells) {
      TrackPlan& plan = plans[track];
      for (int r = 0; r < pattern.rows; ++r) {
        const Cell& cell = cells[r];
        const long at = (row + r) * score.row_samples;
        if (cell.kind == Cell::Kind::kHold) continue;
        // Any cell but a hold ends the open note at this row; open[] outlives pattern boundaries,
        // so notes can be held into later patterns.
        if (open[track] >= 0) plan.notes[open[track]].gate = at - plan.notes[open[track]].start;
        open[track] = -1;
        if (cell.kind == Cell::Kind::kOff) {
          last_pitch[track] = -1.0;  // only legato notes glide; after a rest a note starts clean
          continue;
        }
        // The gate first reaches the end of the song and is cut short by the track's next note or
        // rest.
        plan.notes.push_back({at, total - at, cell.notes, cell.velocity, last_pitch[track]});
        open[track] = static_cast<long>(plan.notes.size()) - 1;
        last_pitch[track] = cell.notes.back();
      }
    }
    row += pattern.rows;
  }
  return plans;
}

// Times of the kick drum's hits: the tracks that duck make room for it.
std::vector<long> KickTimes(const Score& score, const std::vector<TrackPlan>& plans) {
  std::vector<long> times;
  for (size_t t = 0; t < score.tracks.size(); ++t) {
    // Every track whose instrument kind is kick contributes, and the sort merges their hits into
    // one timeline.
    if (score.instruments[score.tracks[t].instrument].kind != "kick") continue;
    for (const NoteEvent& note : plans[t].notes) times.push_back(note.start);
  }
  std::sort(times.begin(), times.end());
  return times;
}

// Side-chain pumping: how deep each sample sits in the dip after the latest
// kick, 0..1; a 4 ms fall, then a recovery over about a beat.
std::vector<float> Pump(const std::vector<long>& kicks, long total, int rate) {
  std::vector<float> pump(total, 0.0f);
  for (size_t k = 0; k < kicks.size(); ++k) {
    // A dip lasts until the next kick or one second, whichever comes first; of two equal kick
    // times, the earlier gets an empty span.
    const long end = std::min(k + 1 < kicks.size() ? kicks[k + 1] : total, kicks[k] + rate);
    for (long i = kicks[k]; i < end; ++i) {
      const double since = static_cast<double>(i - kicks[k]) / rate;
      // A 4 ms linear rise times a decay with a 0.11 s time constant: 2 ms after a kick the depth
      // is 0.5 × 0.98 ≈ 0.49, and after 0.5 s about 0.01.
      pump[i] = static_cast<float>(std::fmin(1.0, since / 0.004) * std::exp(-since / 0.11));
    }
  }
  return pump;
}

}  // namespace

std::vector<int16_t> RenderScore(const Score& score, const std::string& solo) {
  const int rate = score.sample_rate;
  const long total = score.TotalSamples();
  Automation master_level{1.0};
  std::vector<TrackPlan> plans = Plan(score, master_level);
  // Kicks come from all tracks, so a solo render ducks just as the full mix does.
  const std::vector<float> pump = Pump(KickTimes(score, plans), total, rate);

  StereoBuffer mix(total), delay_bus(total), reverb_bus(total), track_out(total);
  for (size_t t = 0; t < score.tracks.size(); ++t) {
    const Track& track = score.tracks[t];
    if (!solo.empty() && track.name != solo) continue;
    const Instrument& instrument = score.instruments[track.instrument];
    track_out.Clear();
    // The seed depends on the track index, not on which tracks are rendered, so a soloed track
    // gets the same noise as in the full mix.
    Rng noise(0xC0FFEEull + 7919ull * t);
    for (const NoteEvent& note : plans[t].notes)
      RenderNote(instrument, note, plans[t].bright, rate, noise, track_out);

    const double gain = DbToGain(track.settings.Number("gain", 0.0));
    const double pan = std::clamp(track.settings.Number("pan", 0.0), -1.0, 1.0);
    // Constant power, scaled so centre pan gives 1 on both sides; pan -1 gives about 1.41 left and
    // 0 right.
    const double pan_l = std::sqrt(0.5 * (1.0 - pan)) * std::sqrt(2.0),
                 pan_r = std::sqrt(0.5 * (1.0 + pan)) * std::sqrt(2.0);
    const double delay_send = track.settings.Number("delay", 0.0),
                 reverb_send = track.settings.Number("reverb", 0.0);
    const double duck = track.settings.Number("duck", 0.0);
    double level = plans[t].level.At(0);
    for (long i = 0; i < total; ++i) {
      // Automation is read every 64 samples and held in between, so ramps move in 64-sample steps.
      if ((i & 63) == 0) level = plans[t].level.At(i);
      double g = gain * level;
      // With duck 0.5 the gain halves at the bottom of a dip, where pump is 1.
      if (duck > 0.0) g *= 1.0 - duck * pump[i];
      const double l = track_out.left[i] * g * pan_l, r = track_out.right[i] * g * pan_r;
      mix.left[i] += static_cast<float>(l);
      mix.right[i] += static_cast<float>(r);
      // Sends are taken after gain, pan and ducking, so they follow the track's level.
      delay_bus.left[i] += static_cast<float>(l * delay_send);
      delay_bus.right[i] += static_cast<float>(r * delay_send);
      reverb_bus.left[i] += static_cast<float>(l * reverb_send);
      reverb_bus.right[i] += static_cast<float>(r * reverb_send);
    }
  }

  PingPongDelay(score.delay, score.row_samples, rate, delay_bus);
  // The echoes are also sent into the room, so they sit in the same space.
  const double echo_room = score.delay.Number("reverb", 0.3);
  for (long i = 0; i < total; ++i) {
    reverb_bus.left[i] += static_cast<float>(delay_bus.left[i] * echo_room);
    reverb_bus.right[i] += static_cast<float>(delay_bus.right[i] * echo_room);
  }
  Reverb(score.reverb, rate, reverb_bus);

  const double master_gain = DbToGain(score.master.Number("gain", 0.0));
  const double delay_return = score.delay.Number("return", 1.0),
               reverb_return = score.reverb.Number("return", 1.0);
  double level = master_level.At(0);
  // Pulse waves and saturation leave a DC offset that would eat headroom.
  OnePole dc_l, dc_r;
  // The dry mix and both returns are high-passed at 18 Hz per channel, then scaled by master gain
  // and level, and written back into mix.
  for (long i = 0; i < total; ++i) {
    if ((i & 63) == 0) level = master_level.At(i);
    const double g = master_gain * level;
    const double l =
        mix.left[i] + delay_bus.left[i] * delay_return + reverb_bus.left[i] * reverb_return;
    const double r =
        mix.right[i] + delay_bus.right[i] * delay_return + reverb_bus.right[i] * reverb_return;
    mix.left[i] = static_cast<float>(dc_l.Highpass(l, 18.0, rate) * g);
    mix.right[i] = static_cast<float>(dc_r.Highpass(r, 18.0, rate) * g);
  }
  Limit(mix, score.master.Number("ceiling", -1.5), score.master.Number("release", 0.08), rate);

  // 16 bits with triangular dither from our own generator: deterministic and
  // free of the distortion plain rounding leaves on quiet tails.
  std::vector<int16_t> pcm(static_cast<size_t>(total) * 2);
  // A fixed seed makes the dither, and so the whole output, identical on every render.
  Rng dither(0xD17E5ull);
  for (long i = 0; i < total; ++i) {
    for (int c = 0; c < 2; ++c) {
      // Half the sum of two uniform draws is triangular noise of up to one step either way, added
      // before rounding.
      const double x = (c == 0 ? mix.left[i] : mix.right[i]) * 32767.0 +
                       0.5 * (dither.Bipolar() + dither.Bipolar());
      // Interleaved left then right per frame; the clamp is symmetric, so -32768 is never written.
      pcm[2 * i + c] = static_cast<int16_t>(std::clamp(std::lround(x), -32767L, 32767L));
    }
  }
  return pcm;
}

}  // namespace synth
