#pragma once
// The building blocks every instrument is made of: band-limited oscillators,
// envelopes and filters. All run at one sample rate given per call.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace synth {

constexpr double kPi = std::numbers::pi;

inline double NoteFrequency(double midi_note) {
  return 440.0 * std::exp2((midi_note - 69.0) / 12.0);
}
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

// PolyBLEP residual: subtracting it at each discontinuity removes most of the
// aliasing a naive saw or pulse would fold back into the audible band.
inline double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

enum class Wave { kSine, kSaw, kSquare, kTriangle };

class Oscillator {
 public:
  void SetPhase(double phase) { phase_ = phase - std::floor(phase); }
  // One sample at frequency `freq` (Hz) for sample rate `rate`.
  double Next(Wave wave, double freq, double rate, double pulse_width = 0.5) {
    const double dt = std::min(freq / rate, 0.5);
    const double t = phase_;
    double out = 0.0;
    switch (wave) {
      case Wave::kSine:
        out = std::sin(2.0 * kPi * t);
        break;
      case Wave::kSaw:
        out = 2.0 * t - 1.0 - PolyBlep(t, dt);
        break;
      case Wave::kSquare:
      case Wave::kTriangle: {
        double t2 = t + 1.0 - pulse_width;
        t2 -= std::floor(t2);
        out = (t < pulse_width ? 1.0 : -1.0) + PolyBlep(t, dt) - PolyBlep(t2, dt);
        if (wave == Wave::kTriangle) {
          // A leaky integral of the band-limited square is a band-limited triangle.
          integrator_ = dt * 4.0 * out + (1.0 - dt * 0.05) * integrator_;
          out = integrator_;
        }
        break;
      }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return out;
  }

 private:
  double phase_ = 0.0;
  double integrator_ = 0.0;
};

// Attack, decay, sustain, release; times in seconds. The decay and release are
// exponential, which is what makes plucks and drums sound natural.
struct Adsr {
  double attack = 0.005;
  double decay = 0.2;
  double sustain = 1.0;
  double release = 0.1;

  // Level at `t` seconds after the note started, with the key released at `gate` seconds.
  double Level(double t, double gate) const {
    if (t < 0.0) return 0.0;
    const double held = std::fmin(t, gate);
    double level;
    if (held < attack) {
      level = held / attack;
    } else {
      level = sustain + (1.0 - sustain) * std::exp(-(held - attack) / std::fmax(decay, 1e-4) * 4.0);
    }
    if (t > gate) level *= std::exp(-(t - gate) / std::fmax(release, 1e-4) * 4.0);
    return level;
  }
  // Seconds after the release until the envelope is inaudible.
  double Tail() const { return release * 3.5; }
};

// exp(-t / time), advanced by one multiplication a sample instead of an exp.
class Decay {
 public:
  Decay(double time, double rate) : k_(std::exp(-1.0 / (std::max(time, 1e-6) * rate))) {}
  double Next() {
    const double v = v_;
    v_ *= k_;
    return v;
  }

 private:
  double v_ = 1.0, k_;
};

// Adsr::Level for t = 0, 1/rate, 2/rate, ... at the cost of a multiplication
// a sample: each stage starts from the exact value and then decays by a factor.
class AdsrFollower {
 public:
  AdsrFollower(const Adsr& adsr, double gate, double rate)
      : adsr_(adsr),
        gate_(gate),
        rate_(rate),
        decay_k_(std::exp(-4.0 / (std::max(adsr.decay, 1e-4) * rate))),
        release_k_(std::exp(-4.0 / (std::max(adsr.release, 1e-4) * rate))) {}
  double Next() {
    const double t = static_cast<double>(n_++) / rate_;
    if (t <= gate_) {
      if (t < adsr_.attack) {
        held_ = t / adsr_.attack;
      } else {
        if (decay_ < 0.0)
          decay_ = std::exp(-(t - adsr_.attack) / std::max(adsr_.decay, 1e-4) * 4.0);
        held_ = adsr_.sustain + (1.0 - adsr_.sustain) * decay_;
        decay_ *= decay_k_;
      }
      return held_;
    }
    if (release_ < 0.0) {
      if (gate_ < adsr_.attack) held_ = gate_ / adsr_.attack;
      release_ = std::exp(-(t - gate_) / std::max(adsr_.release, 1e-4) * 4.0);
    }
    const double level = held_ * release_;
    release_ *= release_k_;
    return level;
  }

 private:
  Adsr adsr_;
  double gate_, rate_, decay_k_, release_k_;
  long n_ = 0;
  double held_ = 0.0, decay_ = -1.0, release_ = -1.0;
};

// Zero-delay-feedback state-variable filter (trapezoidal integration): stays
// stable and in tune while its cutoff is swept every sample.
class Svf {
 public:
  struct Out {
    double low, band, high;
  };
  struct Coefficients {
    double a1, a2, a3, k;
  };
  // Computing the coefficients costs a tangent: voices that sweep the cutoff
  // refresh them every few samples rather than every sample.
  static Coefficients Tune(double cutoff, double resonance, double rate) {
    cutoff = std::fmin(std::fmax(cutoff, 10.0), rate * 0.45);
    const double g = std::tan(kPi * cutoff / rate);
    const double k = 2.0 - 2.0 * std::fmin(std::fmax(resonance, 0.0), 0.98);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    return {a1, g * a1, g * g * a1, k};
  }
  Out Process(double x, const Coefficients& c) {
    const double v3 = x - ic2_;
    const double v1 = c.a1 * ic1_ + c.a2 * v3;
    const double v2 = ic2_ + c.a2 * ic1_ + c.a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, x - c.k * v1 - v2};
  }
  Out Process(double x, double cutoff, double resonance, double rate) {
    return Process(x, Tune(cutoff, resonance, rate));
  }

 private:
  double ic1_ = 0.0, ic2_ = 0.0;
};

class OnePole {
 public:
  double Lowpass(double x, double cutoff, double rate) {
    // Callers mostly keep one cutoff: the exponential is only redone when it changes.
    if (cutoff != cutoff_ || rate != rate_) {
      cutoff_ = cutoff;
      rate_ = rate;
      a_ = 1.0 - std::exp(-2.0 * kPi * cutoff / rate);
    }
    z_ += a_ * (x - z_);
    return z_;
  }
  double Highpass(double x, double cutoff, double rate) { return x - Lowpass(x, cutoff, rate); }

 private:
  double z_ = 0.0;
  double cutoff_ = -1.0, rate_ = 0.0, a_ = 0.0;
};

// Halves the sample rate of a voice run twice as fast: a 31-tap half-band
// lowpass (Blackman-windowed sinc) keeps everything below 17 kHz and removes
// what the oscillators put above 22 kHz before it can fold back. Every other
// tap of a half-band filter is zero, so only the centre and 16 taps are summed.
class HalfbandDecimator {
 public:
  void Push(double x) {
    pos_ = (pos_ + 1) & (kSize - 1);
    buffer_[pos_] = x;
    buffer_[pos_ + kSize] = x;  // a mirrored copy: the window is always contiguous
  }
  // The filtered signal at the newest pushed sample; read it every second push.
  double Out() const {
    const double* x = &buffer_[pos_ + kSize - (kTaps - 1)];  // oldest of the window
    const std::array<double, kTaps>& taps = Taps();
    double sum = taps[kCentre] * x[kCentre];
    for (int k = 0; k < kTaps; k += 2) sum += taps[k] * x[k];
    return sum;
  }

 private:
  static constexpr int kTaps = 31, kCentre = 15, kSize = 32;
  static const std::array<double, kTaps>& Taps() {
    static const std::array<double, kTaps> taps = [] {
      std::array<double, kTaps> t{};
      double sum = 0.0;
      for (int k = 0; k < kTaps; ++k) {
        const int m = k - kCentre;
        // Even offsets from the centre are zeros of the sinc; keep them exact.
        const double sinc = m == 0 ? 0.5 : (m % 2 == 0 ? 0.0 : std::sin(kPi * 0.5 * m) / (kPi * m));
        const double w = 0.42 - 0.5 * std::cos(2.0 * kPi * k / (kTaps - 1)) +
                         0.08 * std::cos(4.0 * kPi * k / (kTaps - 1));
        t[k] = sinc * w;
        sum += t[k];
      }
      for (double& v : t) v /= sum;  // unity gain at DC
      return t;
    }();
    return taps;
  }
  std::array<double, 2 * kSize> buffer_{};
  int pos_ = 0;
};

}  // namespace synth
