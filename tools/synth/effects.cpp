#include "tools/synth/effects.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "tools/synth/dsp.h"

namespace synth {

void PingPongDelay(const Settings& settings, int row_samples, int rate, StereoBuffer& bus) {
  const long delay = static_cast<long>(settings.Number("rows", 3) * row_samples);
  const double feedback = settings.Number("feedback", 0.4), tone = settings.Number("tone", 3500);
  const long n = bus.Length();
  std::vector<float> line_l(delay, 0.0f), line_r(delay, 0.0f);
  OnePole damp_l, damp_r, cut_l, cut_r;
  for (long i = 0; i < n; ++i) {
    const long k = i % delay;
    const double echo_l = line_l[k], echo_r = line_r[k];
    // The input enters on the left only and every repeat crosses sides.
    const double in = 0.5 * (bus.left[i] + bus.right[i]);
    line_l[k] = static_cast<float>(
        cut_l.Highpass(damp_l.Lowpass(in + feedback * echo_r, tone, rate), 150, rate));
    line_r[k] = static_cast<float>(
        cut_r.Highpass(damp_r.Lowpass(feedback * echo_l, tone, rate), 150, rate));
    bus.left[i] = static_cast<float>(echo_l);
    bus.right[i] = static_cast<float>(echo_r);
  }
}

namespace {

class Comb {
 public:
  explicit Comb(int length) : buffer_(length, 0.0) {}
  double Process(double x, double feedback, double damp) {
    const double y = buffer_[pos_];
    store_ = y * (1.0 - damp) + store_ * damp;
    buffer_[pos_] = x + store_ * feedback;
    pos_ = (pos_ + 1) % buffer_.size();
    return y;
  }

 private:
  std::vector<double> buffer_;
  size_t pos_ = 0;
  double store_ = 0.0;
};

class Allpass {
 public:
  explicit Allpass(int length) : buffer_(length, 0.0) {}
  double Process(double x) {
    const double b = buffer_[pos_];
    buffer_[pos_] = x + b * 0.5;
    pos_ = (pos_ + 1) % buffer_.size();
    return b - x;
  }

 private:
  std::vector<double> buffer_;
  size_t pos_ = 0;
};

}  // namespace

void Reverb(const Settings& settings, int rate, StereoBuffer& bus) {
  const double size = settings.Number("size", 0.8), damp = settings.Number("damp", 0.4);
  const long predelay = static_cast<long>(settings.Number("predelay", 0.02) * rate);
  const double lowcut = settings.Number("lowcut", 250);
  // Classic comb and allpass lengths for 44.1 kHz, scaled to the rate; the right
  // side is detuned by a few samples so the two sides decorrelate.
  static constexpr int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int kAllpasses[] = {556, 441, 341, 225};
  constexpr int kSpread = 23;
  const double scale = rate / 44100.0;
  std::vector<Comb> combs_l, combs_r;
  std::vector<Allpass> passes_l, passes_r;
  for (int c : kCombs) {
    combs_l.emplace_back(static_cast<int>(c * scale));
    combs_r.emplace_back(static_cast<int>((c + kSpread) * scale));
  }
  for (int a : kAllpasses) {
    passes_l.emplace_back(static_cast<int>(a * scale));
    passes_r.emplace_back(static_cast<int>((a + kSpread) * scale));
  }
  const double feedback = 0.7 + 0.28 * size;
  OnePole cut;
  const long n = bus.Length();
  std::vector<float> input(n, 0.0f);
  for (long i = 0; i < n; ++i) {
    const double x = cut.Highpass(0.5 * (bus.left[i] + bus.right[i]), lowcut, rate);
    if (i + predelay < n) input[i + predelay] = static_cast<float>(x * 0.03);
  }
  for (long i = 0; i < n; ++i) {
    double l = 0.0, r = 0.0;
    for (auto& comb : combs_l) l += comb.Process(input[i], feedback, damp);
    for (auto& comb : combs_r) r += comb.Process(input[i], feedback, damp);
    for (auto& pass : passes_l) l = pass.Process(l);
    for (auto& pass : passes_r) r = pass.Process(r);
    bus.left[i] = static_cast<float>(l);
    bus.right[i] = static_cast<float>(r);
  }
}

void Limit(StereoBuffer& mix, double ceiling_db, double release, int rate) {
  const double ceiling = DbToGain(ceiling_db);
  const long n = mix.Length();
  const long lookahead = static_cast<long>(0.005 * rate);
  // The gain each sample needs on its own.
  std::vector<double> need(n);
  for (long i = 0; i < n; ++i) {
    const double peak = std::fmax(std::fabs(mix.left[i]), std::fabs(mix.right[i]));
    need[i] = peak > ceiling ? ceiling / peak : 1.0;
  }
  // Minimum over the coming `lookahead` samples, then a release that only rises
  // slowly, then a moving average over the look-ahead window: the average at a
  // peak only takes values that are at most what that peak needs.
  std::vector<double> gain(n);
  std::deque<long> window;
  const double rise = 1.0 - std::exp(-1.0 / (release * rate));
  double held = 1.0;
  for (long i = n - 1 + lookahead; i >= 0; --i) {
    // Sliding minimum over need[i .. i + lookahead - 1], computed backwards.
    if (i < n) {
      while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
      window.push_back(i);
    }
    while (!window.empty() && window.front() >= i + lookahead) window.pop_front();
    if (i < n) gain[i] = window.empty() ? 1.0 : need[window.front()];
  }
  for (long i = 0; i < n; ++i) {
    held = std::fmin(gain[i], held + (1.0 - held) * rise);
    gain[i] = held;
  }
  double sum = 0.0;
  std::vector<double> smooth(n);
  for (long i = 0; i < n; ++i) {
    sum += gain[i];
    if (i >= lookahead) sum -= gain[i - lookahead];
    smooth[i] = sum / static_cast<double>(std::min(i + 1, lookahead));
  }
  // smooth[i] averages gain[i - lookahead + 1 .. i], and each of those is a
  // minimum over a window that contains sample i: it never exceeds need[i].
  for (long i = 0; i < n; ++i) {
    const double g = smooth[i];
    mix.left[i] = static_cast<float>(mix.left[i] * g);
    mix.right[i] = static_cast<float>(mix.right[i] * g);
  }
}

}  // namespace synth
