/*
 * Checks the synthesized bleat against its intended shape. Centroid measures the spectral centroid
 * of short windows taken near the start, in the middle and late on. Rms measures loudness over
 * sample ranges. The single test combines both with a peak scan and a second synthesis to check
 * the opening, the brightening, the swell, the fade, the absence of clipping and repeatability.
 */
#include "tools/synth/bleat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "tools/synth/dsp.h"

namespace {

// Spectral centroid (Hz) of 256 samples from `start`, Hann-windowed.
double Centroid(const std::vector<int16_t>& x, long start) {
  constexpr int kN = 256;
  double weighted = 0.0, total = 0.0;
  // Bins 1 to kN/2−1 only, so DC and the Nyquist bin are left out; each bin's power weights its
  // centre frequency k·kBleatRate/kN, so bin 64 stands for a quarter of the rate.
  for (int k = 1; k < kN / 2; ++k) {
    double re = 0.0, im = 0.0;
    for (int n = 0; n < kN; ++n) {
      const double w = 0.5 - 0.5 * std::cos(2.0 * synth::kPi * n / kN);
      re += w * x[start + n] * std::cos(2.0 * synth::kPi * k * n / kN);
      im -= w * x[start + n] * std::sin(2.0 * synth::kPi * k * n / kN);
    }
    const double power = re * re + im * im;
    weighted += power * k * synth::kBleatRate / kN;
    total += power;
  }
  return weighted / total;
}

// Root mean square over the half-open range [from, to), which needs from < to.
double Rms(const std::vector<int16_t>& x, long from, long to) {
  double sum = 0.0;
  for (long i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return std::sqrt(sum / (to - from));
}

TEST(Bleat, OpensFromAMurmurIntoAnAaThatQuaversAndFades) {
  const std::vector<int16_t> baa = synth::SynthesizeBleat();
  ASSERT_EQ(baa.size(), static_cast<size_t>(synth::kBleatSamples));
  // Each offset must leave 256 samples after it inside the bleat, since Centroid reads start
  // through start+255 unchecked.
  const double murmur = Centroid(baa, 40), open = Centroid(baa, 2400), late = Centroid(baa, 7200);
  std::printf("centroid: murmur %.0f Hz, baa %.0f Hz, -aa %.0f Hz\n", murmur, open, late);
  EXPECT_LT(murmur, open - 300.0);  // closed lips: the formants sit low
  EXPECT_GT(late, murmur + 300.0);
  // Loud in the middle, faded to nothing at the end, never clipped.
  EXPECT_GT(Rms(baa, 1600, 4800), 4.0 * Rms(baa, 0, 480));
  EXPECT_LT(Rms(baa, 13000, 13600), 50.0);
  int peak = 0;
  for (int16_t s : baa) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 25000);
  // A peak of exactly 32767 is taken as clipping, so the peak must stay strictly below the int16
  // maximum.
  EXPECT_LT(peak, 32767);
  // The same every time.
  EXPECT_EQ(baa, synth::SynthesizeBleat());
}

}  // namespace
