// The meter's eye: pictures of the show drawn at known clocks, with jitter
// rolled from another clock than the renders it is compared with (as the
// program's own is), must read back as those clocks.
#include "bench/show_matcher.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/random.h"
#include "tools/capture/show_capture.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kCell = 8;

bench::CellPicture Reduce(const ShowCapture& show) {
  const auto rgb = show.Pixels();
  return bench::Reduce(rgb.data(), kWidth, kHeight, static_cast<std::size_t>(kWidth) * 3, 3, kCell);
}

std::uint32_t counter = 0;
std::uint32_t OtherJitter() { return counter += 0x9E3779B9u; }

struct Stretch {
  const char* what;
  double from_ms, to_ms;
};

TEST(ShowMatcher, ReadsTheClockAPictureWasDrawnAt) {
  // A figure walking its path, a logo flipping as it is revealed; 60 pictures a
  // second. (A slow fade alone changes too little in a frame to be read: the
  // meter leaves such pictures out, by their look-alikes at other clocks and
  // by their neighbours.)
  const std::vector<Stretch> stretches = {
      {"the figure walks, the logo appears", 4500, 5000},
      {"the logo flips as it is revealed", 6000, 6700},
  };
  // The screen's pictures are drawn in a child process: the show runs once per
  // process, and the renders to compare with need it from its start.
  std::vector<double> clocks;
  for (const Stretch& s : stretches) {
    for (double t = 0; t < s.to_ms; t += 1000.0 / 60) {
      if (t >= s.from_ms) clocks.push_back(t);
    }
  }
  const std::size_t cells = (kWidth / kCell) * (kHeight / kCell);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_ends[0]);
    ShowCapture screen(kWidth, kHeight);
    platform::SetReseedClock(&OtherJitter);
    std::size_t next = 0;
    for (double t = 0; next < clocks.size(); t += 1000.0 / 60) {
      const bool shown = std::abs(t - clocks[next]) < 1e-6;
      screen.Frame(t, shown);
      if (!shown) continue;
      const auto picture = Reduce(screen);
      if (write(pipe_ends[1], picture.sums.data(), cells * 2) != static_cast<ssize_t>(cells * 2)) {
        _exit(1);
      }
      ++next;
    }
    _exit(0);
  }
  close(pipe_ends[1]);
  std::vector<bench::CellPicture> seen(clocks.size());
  for (auto& picture : seen) {
    picture = {kWidth / kCell, kHeight / kCell, std::vector<std::uint16_t>(cells)};
    auto* bytes = reinterpret_cast<char*>(picture.sums.data());
    for (std::size_t got = 0; got < cells * 2;) {
      const ssize_t n = read(pipe_ends[0], bytes + got, cells * 2 - got);
      ASSERT_GT(n, 0) << "the child drew too few pictures";
      got += static_cast<std::size_t>(n);
    }
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ShowCapture reference(kWidth, kHeight);
  bench::ShowMatcher matcher(
      [&](double clock_ms) {
        reference.Frame(clock_ms, true);
        return Reduce(reference);
      },
      2, 150);
  std::vector<const bench::CellPicture*> pictures;
  std::vector<std::optional<double>> expected;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    pictures.push_back(&seen[i]);
    expected.push_back(clocks[i] + 40);  // the sound says otherwise: the picture decides
  }
  const auto readings = matcher.Read(pictures, expected, 57000);
  for (const Stretch& s : stretches) {
    int read = 0, in_stretch = 0;
    double worst = 0;
    for (std::size_t i = 0; i < clocks.size(); ++i) {
      if (clocks[i] < s.from_ms || clocks[i] >= s.to_ms) continue;
      ++in_stretch;
      if (!readings[i] || readings[i]->distinct < 0.1) continue;
      ++read;
      worst = std::max(worst, std::abs(readings[i]->clock_ms - clocks[i]));
    }
    EXPECT_GE(read, in_stretch * 3 / 4) << s.what;
    EXPECT_LE(worst, 1.5) << s.what;
  }
}

// A picture read back by GL (RGB rows) and the same seen on an X screen (BGRX
// rows, each with padding) reduce alike; a partial cell at the edge is left out.
TEST(ShowMatcher, ReducesRgbAndAScreensBgrxAlike) {
  constexpr int kW = 17, kH = 8, kC = 4;  // four whole cells a row, a column left over
  std::vector<std::uint8_t> rgb(kW * kH * 3), bgrx((kW * 4 + 12) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto r = static_cast<std::uint8_t>(x * 13 + y), g = static_cast<std::uint8_t>(y * 29),
                 b = static_cast<std::uint8_t>(x == 16 ? 255 : 7);
      std::uint8_t* p = &rgb[(y * kW + x) * 3];
      p[0] = r, p[1] = g, p[2] = b;
      std::uint8_t* q = &bgrx[y * (kW * 4 + 12) + x * 4];
      q[0] = b, q[1] = g, q[2] = r, q[3] = 0xEE;
    }
  }
  const auto a = bench::Reduce(rgb.data(), kW, kH, kW * 3, 3, kC);
  const auto b = bench::Reduce(bgrx.data(), kW, kH, kW * 4 + 12, 4, kC);
  EXPECT_EQ(a, b);
  ASSERT_EQ(a.sums.size(), 4u * 2u);
  int first = 0;
  for (int y = 0; y < kC; ++y) {
    for (int x = 0; x < kC; ++x) first += (x * 13 + y) + y * 29 + 7;
  }
  EXPECT_EQ(a.sums[0], first);
}

TEST(ShowMatcher, ACellCountsNoMoreThanALineMissing) {
  bench::CellPicture black{2, 1, {0, 0}}, one_line{2, 1, {6120, 0}}, glare{2, 1, {60000, 0}};
  EXPECT_EQ(bench::Distance(black, black), 0);
  EXPECT_EQ(bench::Distance(black, one_line), 6120.0 * 6120.0);
  EXPECT_EQ(bench::Distance(black, glare), bench::Distance(black, one_line));
}

}  // namespace
