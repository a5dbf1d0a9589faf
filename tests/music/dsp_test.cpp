/*
 * Unit tests for the synth's DSP building blocks, each driven sample by sample at kRate. The tests
 * cover oscillator aliasing against a naive sawtooth, the state-variable filter's lowpass gain,
 * the ADSR follower against its closed-form level, automation ramps and the limiter's ceiling.
 * Measurements are plain energy sums or the spectrum helper's AliasingDb.
 */
#include "tools/synth/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/music/spectrum.h"
#include "tools/synth/automation.h"
#include "tools/synth/effects.h"

namespace {

// Calls next once per sample, kRate times, giving one second of signal; the lambda carries its own
// phase or oscillator state between calls.
std::vector<double> OneSecond(const std::function<double()>& next) {
  std::vector<double> x(kRate);
  for (double& v : x) v = next();
  return x;
}

TEST(Oscillator, BandLimitedWavesAliasFarLessThanNaiveOnes) {
  // Each frequency doubles the last, so every step puts more of a saw's harmonics above Nyquist to
  // fold back.
  for (double freq : {880.0, 1760.0, 3520.0}) {
    double phase = 0.0;
    // The naive saw maps phase in [0, 1) straight to [−1, 1) and wraps with fmod, leaving a hard
    // jump every period with nothing band-limiting it.
    const double naive = AliasingDb(OneSecond([&] {
                                      const double v = 2.0 * phase - 1.0;
                                      phase = std::fmod(phase + freq / kRate, 1.0);
                                      return v;
                                    }),
                                    freq);
    synth::Oscillator saw, square;
    const double blep_saw =
        AliasingDb(OneSecond([&] { return saw.Next(synth::Wave::kSaw, freq, kRate); }), freq);
    const double blep_square = AliasingDb(
        OneSecond([&] { return square.Next(synth::Wave::kSquare, freq, kRate, 0.5); }), freq);
    std::printf("%.0f Hz aliasing: naive saw %.1f dB, PolyBLEP saw %.1f dB, square %.1f dB\n", freq,
                naive, blep_saw, blep_square);
    EXPECT_GT(naive, -25.0);  // the measurement sees aliasing where there is plenty
    // Two-sample PolyBLEP: about 15 dB less aliasing, most of what is left
    // folds down from near Nyquist to the top octave, where the voices' filters sit.
    EXPECT_LT(blep_saw, naive - 14.0);
    EXPECT_LT(blep_square, naive - 14.0);
  }
}

TEST(Svf, LowpassPassesBelowCutoffAndCutsAbove) {
  // Each case gives a tone frequency and the allowed window for the gain in dB. The cutoff is
  // fixed at 1000 Hz, so 100 Hz sits a decade below it and must pass within ±1 dB. 8000 Hz sits
  // three octaves above and must be cut by 30 to 40 dB.
  for (const auto& [freq, low, high] :
       {std::tuple{100.0, -1.0, 1.0}, std::tuple{8000.0, -40.0, -30.0}}) {
    synth::Svf filter;
    synth::Oscillator tone;
    double in = 0.0, out = 0.0;
    for (int i = 0; i < kRate / 2; ++i) {
      const double x = tone.Next(synth::Wave::kSine, freq, kRate);
      const double y = filter.Process(x, 1000.0, 0.0, kRate).low;
      // The first tenth of a second is skipped so the filter's start-up transient is not measured;
      // energy is summed over the rest of the half second.
      if (i > kRate / 10) {
        in += x * x;
        out += y * y;
      }
    }
    // Output over input energy in dB: a ratio of 0.001 gives −30 dB.
    const double gain = 10.0 * std::log10(out / in);
    EXPECT_GT(gain, low) << freq;
    EXPECT_LT(gain, high) << freq;
  }
}

TEST(Envelope, FollowerTracksTheClosedFormThroughEveryStage) {
  const struct {
    synth::Adsr adsr;
    double gate;
  } cases[] = {
      {{0.005, 0.2, 0.6, 0.1}, 0.5},    // attack, decay to sustain, release
      {{0.3, 0.2, 0.6, 0.1}, 0.1},      // released during the attack
      {{0.002, 0.13, 0.0, 0.06}, 1.0},  // a pluck: no sustain
      {{0.7, 1.2, 0.85, 1.1}, 2.0},     // a pad
  };
  for (const auto& c : cases) {
    synth::AdsrFollower follower(c.adsr, c.gate, kRate);
    double worst = 0.0;
    // Runs through the gate plus the envelope's Tail(), so the whole release is compared; sample i
    // is checked against Level at t = i / kRate.
    for (long i = 0; i < static_cast<long>((c.gate + c.adsr.Tail()) * kRate); ++i) {
      const double t = static_cast<double>(i) / kRate;
      worst = std::fmax(worst, std::fabs(follower.Next() - c.adsr.Level(t, c.gate)));
    }
    EXPECT_LT(worst, 1e-3) << "attack " << c.adsr.attack << " gate " << c.gate;
  }
}

TEST(Automation, RampsThenHoldsWhereItEnded) {
  // The test expects At to return 0.25 until the first ramp starts. Within a ramp it interpolates,
  // so At(150), halfway from 0 to 1, is 0.5. Between and after ramps it holds the last end value:
  // 1.0 at 250 and 4.0 far past 400.
  synth::Automation a(0.25);
  a.AddRamp(100, 200, 0.0, 1.0);
  a.AddRamp(300, 400, 2.0, 4.0);
  EXPECT_EQ(a.At(0), 0.25);
  EXPECT_EQ(a.At(99), 0.25);
  EXPECT_EQ(a.At(100), 0.0);
  EXPECT_DOUBLE_EQ(a.At(150), 0.5);
  EXPECT_EQ(a.At(250), 1.0);
  EXPECT_DOUBLE_EQ(a.At(350), 3.0);
  EXPECT_EQ(a.At(100000), 4.0);
}

TEST(Limiter, KeepsEverySampleUnderTheCeilingAndLeavesQuietPassagesAlone) {
  const long n = kRate;
  synth::StereoBuffer mix(n);
  for (long i = 0; i < n; ++i) {
    // A quiet tone with loud bursts: single-sample spikes and a sustained block.
    double v = 0.1 * std::sin(i * 0.05);
    // One spike every 5000 samples, the first at 2500; the sustained block covers samples 30001 to
    // 31999 at up to 1.8.
    if (i % 5000 == 2500) v = 3.0;
    if (i > 30000 && i < 32000) v = 1.8 * std::sin(i * 0.3);
    mix.left[i] = static_cast<float>(v);
    mix.right[i] = static_cast<float>(-v * 0.5);
  }
  const synth::StereoBuffer original = mix;
  synth::Limit(mix, -2.0, 0.05, kRate);
  // The same −2 dB as a linear amplitude, which every limited sample in both channels must stay
  // under.
  const double ceiling = synth::DbToGain(-2.0);
  double peak = 0.0;
  for (long i = 0; i < n; ++i)
    peak = std::fmax(peak, std::fmax(std::fabs(mix.left[i]), std::fabs(mix.right[i])));
  EXPECT_LE(peak, ceiling + 1e-6);
  // Requiring a peak above 95% of the ceiling shows the bursts are pressed against it rather than
  // the whole mix being scaled down.
  EXPECT_GT(peak, ceiling * 0.95);  // limited, not just turned down
  // Far from any burst (before the first spike's look-ahead) nothing changes.
  for (long i = 0; i < 2000; ++i) ASSERT_EQ(mix.left[i], original.left[i]) << i;
}

}  // namespace
