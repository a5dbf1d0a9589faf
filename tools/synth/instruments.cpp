#include "tools/synth/instruments.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"

namespace synth {
namespace {

Wave WaveNamed(const std::string& name) {
  if (name == "saw") return Wave::kSaw;
  if (name == "square") return Wave::kSquare;
  if (name == "tri") return Wave::kTriangle;
  if (name == "sine") return Wave::kSine;
  throw ScoreError("unknown wave " + name);
}

// Adds a mono sample to both sides, or a panned one.
inline void Put(StereoBuffer& out, long i, double left, double right) {
  if (i < 0 || i >= out.Length()) return;
  out.left[i] += static_cast<float>(left);
  out.right[i] += static_cast<float>(right);
}

// Bass drum: a sine whose pitch falls fast from `sweep` to `pitch`, plus a short click.
// Every drum runs until its envelope is below -70 dB: stopping earlier leaves a tick.
void Kick(const Settings& s, const NoteEvent& note, int rate, Rng& noise, StereoBuffer& out) {
  const double pitch = s.Number("pitch", 48), sweep = s.Number("sweep", 190),
               sweep_time = s.Number("sweeptime", 0.035);
  const double decay = s.Number("decay", 0.45), click = s.Number("click", 0.25),
               drive = s.Number("drive", 1.5);
  const long length = static_cast<long>(decay * 6.0 * rate);
  double phase = 0.0;
  OnePole click_filter;
  Decay fall(sweep_time, rate), body_env(decay / 1.6, rate), click_env(0.004, rate);
  for (long i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double freq = pitch + (sweep - pitch) * fall.Next();
    phase += freq / rate;
    const double body =
        std::sin(2.0 * kPi * phase) * body_env.Next() * std::min(1.0, t / 0.0015 + 0.3);
    const double tick =
        click_filter.Lowpass(noise.Bipolar(), 5000, rate) * click * click_env.Next();
    const double v = std::tanh(drive * (body + tick)) / std::tanh(drive) * note.velocity;
    Put(out, note.start + i, v, v);
  }
}

// Snare: two damped tones for the shell and band-passed noise for the wires.
void Snare(const Settings& s, const NoteEvent& note, int rate, Rng& noise, StereoBuffer& out) {
  const double tone = s.Number("tone", 185), decay = s.Number("decay", 0.2),
               noise_level = s.Number("noise", 0.8);
  const double cutoff = s.Number("cutoff", 4500), tone_decay = s.Number("tonedecay", 0.07);
  const long length = static_cast<long>(decay * 7.0 * rate);
  double p1 = 0.0, p2 = 0.0;
  Svf band;
  const Svf::Coefficients tuning = Svf::Tune(cutoff, 0.2, rate);
  OnePole low_cut;
  Decay bend_env(0.01, rate), shell_env(tone_decay, rate), wire_env(decay / 1.4, rate);
  for (long i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double bend = 1.0 + 0.5 * bend_env.Next();
    p1 += tone * bend / rate;
    p2 += tone * 1.77 * bend / rate;
    const double shell = (std::sin(2 * kPi * p1) + 0.5 * std::sin(2 * kPi * p2)) * shell_env.Next();
    const double wires = low_cut.Highpass(band.Process(noise.Bipolar(), tuning).band, 900, rate);
    const double attack = std::min(1.0, t / 0.0008);
    const double v =
        attack * (0.55 * shell + noise_level * 1.6 * wires * wire_env.Next()) * note.velocity;
    Put(out, note.start + i, v, v);
  }
}

// Hi-hat and cymbal: six detuned squares (a metallic cluster) mixed with noise,
// high-passed. A hat decays in tens of milliseconds, a crash in seconds.
void Metal(const Settings& s, const NoteEvent& note, int rate, Rng& noise, StereoBuffer& out,
           bool crash) {
  const double decay = s.Number("decay", crash ? 1.8 : 0.05),
               cutoff = s.Number("cutoff", crash ? 5000 : 7500);
  const double metal = s.Number("metal", 0.5);
  static constexpr double kRatios[] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
  Oscillator partials[6];
  Svf high1, high2;
  const Svf::Coefficients tuning = Svf::Tune(cutoff, 0.1, rate);
  // Cymbals ring for seconds: stop them at -60 dB, well under the mix.
  const long length = static_cast<long>(decay * 7.0 * rate);
  Decay ring(decay, rate);
  for (long i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    double cluster = 0.0;
    for (int k = 0; k < 6; ++k)
      cluster += partials[k].Next(Wave::kSquare, 205.0 * kRatios[k], rate);
    const double x = metal * cluster / 6.0 + (1.0 - metal) * noise.Bipolar();
    const double y = high2.Process(high1.Process(x, tuning).high, tuning).high;
    const double env = std::min(1.0, t / 0.0005) * ring.Next();
    const double v = y * env * note.velocity * 1.5;
    Put(out, note.start + i, v, v);
  }
}

// Hand clap: band-passed noise struck three times in quick succession, then a tail.
void Clap(const Settings& s, const NoteEvent& note, int rate, Rng& noise, StereoBuffer& out) {
  const double decay = s.Number("decay", 0.15), cutoff = s.Number("cutoff", 1300);
  const long length = static_cast<long>((decay * 9.0 + 0.03) * rate);
  Svf band;
  const Svf::Coefficients tuning = Svf::Tune(cutoff, 0.45, rate);
  for (long i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    double env = std::exp(-t / decay);
    for (double at : {0.0, 0.011, 0.022}) {
      if (t >= at && t < at + 0.011) env = std::fmax(env, std::exp(-(t - at) / 0.004));
    }
    const double v = band.Process(noise.Bipolar(), tuning).band * env * note.velocity * 2.2;
    Put(out, note.start + i, v, v);
  }
}

// Tom: a pitched sine with a short downward bend.
void Tom(const Settings& s, const NoteEvent& note, int rate, StereoBuffer& out) {
  const double decay = s.Number("decay", 0.25), pan = s.Number("spread", 0.0);
  const double freq = NoteFrequency(note.notes[0]);
  const long length = static_cast<long>(decay * 9.0 * rate);
  double phase = 0.0;
  // Low toms to one side, high ones to the other, like a kit seen from the stool.
  const double p = std::clamp(pan * (note.notes[0] - 50.0) / 12.0, -1.0, 1.0);
  Decay bend(0.02, rate), ring(decay, rate);
  for (long i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += freq * (1.0 + 0.6 * bend.Next()) / rate;
    const double v =
        std::sin(2 * kPi * phase) * ring.Next() * std::min(1.0, t / 0.001) * note.velocity;
    Put(out, note.start + i, v * std::sqrt(0.5 * (1 - p)), v * std::sqrt(0.5 * (1 + p)));
  }
}

// Noise sweep over the held length of the note: a riser swells and climbs, a
// fall (from > to) starts loud and sinks. Drifts across the stereo field.
void Riser(const Settings& s, const NoteEvent& note, int rate, Rng& noise, StereoBuffer& out) {
  const double from = s.Number("from", 300), to = s.Number("to", 8000), res = s.Number("res", 0.6);
  const double release = s.Number("release", 0.05);
  const long gate = std::max(note.gate, 1L);
  const long length = gate + static_cast<long>(release * 9 * rate);
  const bool rising = to > from;
  Svf left, right;
  Svf::Coefficients tuning_l{}, tuning_r{};
  for (long i = 0; i < length; ++i) {
    const double x = std::fmin(1.0, static_cast<double>(i) / gate);
    if (i % 16 == 0) {
      const double cutoff = from * std::pow(to / from, x);
      tuning_l = Svf::Tune(cutoff, res, rate);
      tuning_r = Svf::Tune(cutoff * 1.03, res, rate);
    }
    double env = rising ? x * x : (1.0 - x) * (1.0 - x) * std::fmin(1.0, i / (0.01 * rate));
    if (i >= gate) env = (rising ? 1.0 : 0.0) * std::exp(-(i - gate) / (release * rate));
    const double pan = 0.5 + 0.4 * std::sin(2 * kPi * x * 1.5);
    const double l = left.Process(noise.Bipolar(), tuning_l).band;
    const double r = right.Process(noise.Bipolar(), tuning_r).band;
    Put(out, note.start + i, l * env * (1 - pan) * 2 * note.velocity,
        r * env * pan * 2 * note.velocity);
  }
}

// The tonal voice: up to two oscillators, unison detune spread across the stereo
// field, a sub octave, a resonant filter with its own envelope, vibrato and glide.
void Tonal(const Settings& s, const NoteEvent& note, const Automation& bright, int rate, Rng& noise,
           StereoBuffer& out) {
  const Wave wave1 = WaveNamed(s.Text("wave", "saw")), wave2 = WaveNamed(s.Text("wave2", "saw"));
  const double mix2 = s.Number("mix2", 0.0), detune2 = s.Number("detune2", 0.0);
  const int unison = std::clamp(static_cast<int>(s.Number("unison", 1)), 1, 9);
  const double spread = s.Number("spread", 12.0), width = s.Number("width", 0.8);
  const double sub = s.Number("sub", 0.0), noise_level = s.Number("noise", 0.0),
               pw = s.Number("pw", 0.5);
  const Adsr amp{s.Number("attack", 0.005), s.Number("decay", 0.3), s.Number("sustain", 0.7),
                 s.Number("release", 0.15)};
  const double cutoff = s.Number("cutoff", 2000), res = s.Number("res", 0.2),
               envmod = s.Number("envmod", 0.0);
  const double fdecay = s.Number("fdecay", 0.25), keytrack = s.Number("keytrack", 0.5);
  const double vibrato = s.Number("vibrato", 0.0), vibrate = s.Number("vibrate", 5.5),
               vibdelay = s.Number("vibdelay", 0.25);
  const double glide = s.Number("glide", 0.0), drive = s.Number("drive", 0.0),
               level = s.Number("level", 1.0);
  const double octave = s.Number("octave", 0.0);
  const std::string filter_name = s.Text("filter", "lp");
  const int filter_type = filter_name == "hp" ? 2 : filter_name == "bp" ? 1 : 0;

  // A voice without sustain falls silent after its decay, however long the key is held.
  long length = note.gate + static_cast<long>(amp.Tail() * rate);
  if (amp.sustain <= 0.0)
    length = std::min(length, static_cast<long>((amp.attack + amp.decay * 2.5) * rate));
  const double gate_seconds = static_cast<double>(note.gate) / rate;
  const int voices = static_cast<int>(note.notes.size()) * unison;
  const double voice_gain = level / std::sqrt(static_cast<double>(voices));
  const double ratio2 = std::exp2(detune2 / 12.0);
  constexpr int kBlock = 16;

  struct Voice {
    Oscillator osc1, osc2;
    double ratio = 1.0, pan = 0.5;
  };
  for (size_t n = 0; n < note.notes.size(); ++n) {
    const double pitch = note.notes[n] + 12.0 * octave;
    // High voices run at twice the rate: their upper partials would fold back
    // audibly. Below ~500 Hz PolyBLEP alone keeps the aliases far down.
    const double top =
        NoteFrequency(pitch + spread / 100.0) * std::max(1.0, mix2 > 0.0 ? ratio2 : 1.0);
    const int oversample = top > 500.0 ? 2 : 1;
    const double fast_rate = static_cast<double>(rate) * oversample;
    std::vector<Voice> stack(unison);
    for (int u = 0; u < unison; ++u) {
      const double x = unison == 1 ? 0.0 : 2.0 * u / (unison - 1) - 1.0;  // -1..1 across the stack
      stack[u].ratio = std::exp2(x * spread / 1200.0);
      stack[u].pan = 0.5 + 0.5 * width * x;
      // Free-running phases, seeded from the track's generator: no two notes start alike.
      stack[u].osc1.SetPhase(noise.Unit());
      stack[u].osc2.SetPhase(noise.Unit());
    }
    Oscillator sub_osc;
    Svf filter_l, filter_r;
    Svf::Coefficients tuning{};
    AdsrFollower envelope(amp, gate_seconds, rate);
    HalfbandDecimator down_l, down_r;
    auto pick = [&](const Svf::Out& o) {
      return filter_type == 2 ? o.high : filter_type == 1 ? o.band : o.low;
    };
    const double glide_from =
        (glide > 0.0 && note.previous_note >= 0.0) ? note.previous_note + 12.0 * octave : pitch;
    const bool bending = glide_from != pitch || vibrato > 0.0;
    double freq = NoteFrequency(pitch);
    for (long i = 0; i < length; ++i) {
      const long at = note.start + i;
      if (at >= out.Length()) break;
      const double t = static_cast<double>(i) / rate;
      if (i % kBlock == 0) {
        // Filter sweeps, glides and vibrato move slowly next to the sample
        // rate: they are updated every kBlock samples.
        const double fenv = std::exp(-t / std::fmax(fdecay, 1e-3)) * note.velocity;
        const double fc =
            cutoff * std::exp2(envmod * fenv + bright.At(at) + keytrack * (pitch - 60.0) / 12.0);
        tuning = Svf::Tune(fc, res, fast_rate);
      }
      if (bending && i % kBlock == 0) {
        double p = pitch + (glide_from - pitch) * std::exp(-t / std::fmax(glide, 1e-4));
        if (vibrato > 0.0 && t > vibdelay) {
          const double depth = std::fmin(1.0, (t - vibdelay) / 0.3) * vibrato / 100.0;
          p += depth * std::sin(2 * kPi * vibrate * (t - vibdelay));
        }
        freq = NoteFrequency(p);
      }
      // The oscillators, the filter and the drive run at twice the rate; the
      // decimator then removes what would alias on the way back down.
      double l = 0.0, r = 0.0;
      for (int o = 0; o < oversample; ++o) {
        double a = 0.0, b = 0.0;
        for (Voice& v : stack) {
          const double f = freq * v.ratio;
          double x = v.osc1.Next(wave1, f, fast_rate, pw);
          if (mix2 > 0.0) {
            x = (1.0 - mix2) * x + mix2 * v.osc2.Next(wave2, f * ratio2, fast_rate, pw);
          }
          a += x * (1.0 - v.pan) * 2.0;
          b += x * v.pan * 2.0;
        }
        double mono = 0.0;
        if (sub > 0.0) mono += sub * sub_osc.Next(Wave::kSine, freq * 0.5, fast_rate);
        if (noise_level > 0.0) mono += noise_level * noise.Bipolar();
        l = pick(filter_l.Process(a + mono, tuning));
        r = pick(filter_r.Process(b + mono, tuning));
        if (drive > 0.0) {
          l = std::tanh(drive * l) / drive;
          r = std::tanh(drive * r) / drive;
        }
        if (oversample > 1) {
          down_l.Push(l);
          down_r.Push(r);
        }
      }
      if (oversample > 1) {
        l = down_l.Out();
        r = down_r.Out();
      }
      const double g = envelope.Next() * voice_gain * (0.35 + 0.65 * note.velocity);
      Put(out, at, l * g, r * g);
    }
  }
}

}  // namespace

void RenderNote(const Instrument& instrument, const NoteEvent& note, const Automation& bright,
                int rate, Rng& noise, StereoBuffer& out) {
  const Settings& s = instrument.settings;
  const std::string& kind = instrument.kind;
  if (kind == "kick") {
    Kick(s, note, rate, noise, out);
  } else if (kind == "snare") {
    Snare(s, note, rate, noise, out);
  } else if (kind == "hat") {
    Metal(s, note, rate, noise, out, false);
  } else if (kind == "crash") {
    Metal(s, note, rate, noise, out, true);
  } else if (kind == "clap") {
    Clap(s, note, rate, noise, out);
  } else if (kind == "tom") {
    Tom(s, note, rate, out);
  } else if (kind == "riser") {
    Riser(s, note, rate, noise, out);
  } else if (kind == "synth") {
    Tonal(s, note, bright, rate, noise, out);
  } else {
    throw ScoreError("instrument " + instrument.name + " has unknown kind " + kind);
  }
}

}  // namespace synth
