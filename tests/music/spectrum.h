#pragma once
// Aliasing measured the plain way: in a one-second signal at 44.1 kHz every
// whole-hertz frequency is a bin of its own, so what is not a harmonic of the
// note is aliasing.
#include <cmath>
#include <vector>

#include "tools/synth/dsp.h"

namespace {

constexpr int kRate = 44100;

// Power of one whole-hertz frequency in a one-second signal (Goertzel), as a
// share of the signal's mean square.
double PowerAt(const std::vector<double>& x, double freq) {
  const double w = 2.0 * synth::kPi * freq / kRate, c = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (double v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  return 2.0 * (re * re + im * im) / (static_cast<double>(x.size()) * x.size());
}

// Everything that is not a harmonic of `freq` below Nyquist is aliasing, in dB
// relative to the whole signal.
double AliasingDb(const std::vector<double>& x, double freq) {
  double total = 0.0;
  for (double v : x) total += v * v;
  total /= static_cast<double>(x.size());
  double harmonics = 0.0;
  for (double f = freq; f < kRate / 2.0; f += freq) harmonics += PowerAt(x, f);
  return 10.0 * std::log10((total - harmonics) / total);
}

}  // namespace
