#include "tools/synth/bleat.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"
#include "tools/synth/rng.h"

namespace synth {
namespace {

// Synthesised six times faster than delivered, so the pulse's sharp closure
// does not alias; a windowed-sinc lowpass then decimates to 8 kHz.
constexpr int kOversample = 6;
constexpr int kRate = kBleatRate * kOversample;

// Piecewise-linear curve through (seconds, value) points.
struct Point {
  double t, v;
};
template <size_t N>
double Curve(const Point (&points)[N], double t) {
  if (t <= points[0].t) return points[0].v;
  for (size_t i = 1; i < N; ++i) {
    if (t < points[i].t) {
      const double x = (t - points[i - 1].t) / (points[i].t - points[i - 1].t);
      return points[i - 1].v + (points[i].v - points[i - 1].v) * x;
    }
  }
  return points[N - 1].v;
}

// Two-pole resonator with coefficients recomputed every sample (Klatt's form):
// unity gain at DC, a peak at `freq` of width `bandwidth`.
class Resonator {
 public:
  double Process(double x, double freq, double bandwidth) {
    const double c = -std::exp(-2.0 * kPi * bandwidth / kRate);
    const double b = 2.0 * std::exp(-kPi * bandwidth / kRate) * std::cos(2.0 * kPi * freq / kRate);
    const double a = 1.0 - b - c;
    const double y = a * x + b * y1_ + c * y2_;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double y1_ = 0.0, y2_ = 0.0;
};

// Rosenberg's glottal flow over one period: opens as a raised cosine, closes as
// a quarter cosine, then stays shut.
double GlottalFlow(double phase) {
  constexpr double kOpen = 0.42, kClose = 0.18;
  if (phase < kOpen) return 0.5 * (1.0 - std::cos(kPi * phase / kOpen));
  if (phase < kOpen + kClose) return std::cos(0.5 * kPi * (phase - kOpen) / kClose);
  return 0.0;
}

// The contour of the call, in seconds: "b" murmur, open "baa", a catch at 0.62 s,
// the quavering "-aa" and the falling end.
constexpr Point kPitch[] = {{0.0, 230},  {0.07, 250}, {0.18, 310}, {0.55, 300}, {0.62, 270},
                            {0.72, 320}, {1.2, 305},  {1.55, 250}, {1.7, 240}};
constexpr Point kLoudness[] = {{0.0, 0.0},   {0.02, 0.3},  {0.07, 0.34}, {0.1, 1.0},  {0.55, 0.9},
                               {0.64, 0.45}, {0.74, 0.95}, {1.25, 0.8},  {1.58, 0.0}, {1.7, 0.0}};
constexpr Point kVibratoDepth[] = {
    {0.0, 0.0}, {0.2, 0.015}, {0.6, 0.025}, {0.75, 0.06}, {1.5, 0.07}};
// Formant frequencies: closed lips pull every formant down; "aa" opens the jaw
// (high first formant); a sheep's short tract puts them above a human's.
constexpr Point kF1[] = {{0.0, 200},  {0.07, 220}, {0.2, 820}, {0.6, 860},
                         {0.66, 700}, {0.78, 880}, {1.7, 820}};
constexpr Point kF2[] = {{0.0, 900},   {0.07, 950},  {0.2, 1350}, {0.6, 1400},
                         {0.66, 1250}, {0.78, 1450}, {1.7, 1380}};
constexpr Point kF3[] = {{0.0, 2300}, {0.07, 2350}, {0.2, 2750}, {1.7, 2700}};
constexpr Point kBreath[] = {{0.0, 0.02}, {0.5, 0.05}, {1.3, 0.09}, {1.7, 0.15}};

}  // namespace

std::vector<int16_t> SynthesizeBleat() {
  const long length = kBleatSamples * kOversample;
  std::vector<double> voice(length);
  Rng rng(0xBAAull);
  Resonator f1, f2, f3, f4;
  OnePole breath_tone;
  double phase = 0.0, jitter = 0.0, previous_flow = 0.0;
  for (long i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A sheep's bleat quavers fast: about 7 Hz, deepening over the call.
    const double vibrato = 1.0 + Curve(kVibratoDepth, t) * std::sin(2.0 * kPi * 7.2 * t);
    const double f0 = Curve(kPitch, t) * vibrato * (1.0 + jitter);
    phase += f0 / kRate;
    if (phase >= 1.0) {
      phase -= 1.0;
      jitter = 0.012 * rng.Bipolar();  // period-to-period irregularity of a real larynx
    }
    const double flow = GlottalFlow(phase);
    // The lips radiate the flow's derivative.
    const double source = (flow - previous_flow) * kRate / 1000.0;
    previous_flow = flow;
    const double tremolo =
        1.0 - 0.35 * Curve(kVibratoDepth, t) / 0.07 * (0.5 + 0.5 * std::sin(2.0 * kPi * 7.2 * t));
    const double breath =
        breath_tone.Lowpass(rng.Bipolar(), 3000, kRate) * Curve(kBreath, t) * (0.4 + flow);
    // The release of the "b": a short burst of noise as the lips part.
    const double burst =
        (t > 0.07 && t < 0.085) ? 0.3 * rng.Bipolar() * (1.0 - (t - 0.07) / 0.015) : 0.0;
    double x = (source + 6.0 * breath + burst) * Curve(kLoudness, t) * tremolo;
    x = f1.Process(x, Curve(kF1, t), 90);
    x = f2.Process(x, Curve(kF2, t), 120);
    x = f3.Process(x, Curve(kF3, t), 180);
    x = f4.Process(x, 3500, 250);
    voice[i] = x;
  }

  // Windowed-sinc lowpass at 3.6 kHz, then every sixth sample.
  constexpr int kTaps = 241;
  std::vector<double> taps(kTaps);
  const double cutoff = 3600.0 / kRate;
  for (int k = 0; k < kTaps; ++k) {
    const double m = k - (kTaps - 1) / 2.0;
    const double sinc = m == 0.0 ? 2.0 * cutoff : std::sin(2.0 * kPi * cutoff * m) / (kPi * m);
    const double window = 0.42 - 0.5 * std::cos(2.0 * kPi * k / (kTaps - 1)) +
                          0.08 * std::cos(4.0 * kPi * k / (kTaps - 1));
    taps[k] = sinc * window;
  }
  std::vector<double> out(kBleatSamples);
  double peak = 1e-9;
  for (long n = 0; n < kBleatSamples; ++n) {
    double sum = 0.0;
    const long centre = n * kOversample;
    for (int k = 0; k < kTaps; ++k) {
      const long j = centre + k - (kTaps - 1) / 2;
      if (j >= 0 && j < length) sum += taps[k] * voice[j];
    }
    out[n] = sum;
    peak = std::fmax(peak, std::fabs(sum));
  }
  // A DC blocker: the pulse train has an average the speaker should not see.
  OnePole dc;
  const double scale = DbToGain(-1.0) / peak;
  std::vector<int16_t> pcm(kBleatSamples);
  for (long n = 0; n < kBleatSamples; ++n) {
    const double y = dc.Highpass(out[n], 60.0, kBleatRate) * scale;
    pcm[n] = static_cast<int16_t>(std::clamp(std::lround(y * 32767.0), -32767L, 32767L));
  }
  return pcm;
}

}  // namespace synth
