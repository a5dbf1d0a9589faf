// The capture's hand-over of finished frames to worker threads.

#include "tools/capture/frame_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A video's frames must reach the pipe in the order they were rendered, even
// when the first jobs are slow and more wait behind them.
TEST(FrameQueue, OneWorkerRunsJobsInOrder) {
  std::vector<int> order;
  FrameQueue queue(1, 2);
  for (int i = 0; i < 20; ++i) {
    queue.Push([&order, i] {
      if (i < 3) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      order.push_back(i);
    });
  }
  queue.Finish();
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  EXPECT_EQ(order, expected);
}

// Finish returns only when every job of several workers has run, and no more
// jobs wait at once than the capacity allows (they hold whole frames).
TEST(FrameQueue, FinishWaitsForAllAndPushHoldsBackAtCapacity) {
  std::atomic<int> done{0}, started{0};
  std::atomic<int> mostAhead{0};
  int pushed = 0;
  FrameQueue queue(2, 3);
  for (int i = 0; i < 40; ++i) {
    queue.Push([&] {
      ++started;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++done;
    });
    ++pushed;
    // Jobs pushed but not yet started: at most the capacity waiting, plus one
    // a worker has taken but not yet begun.
    const int ahead = pushed - started.load();
    if (ahead > mostAhead) mostAhead = ahead;
  }
  queue.Finish();
  EXPECT_EQ(done.load(), 40);
  EXPECT_LE(mostAhead.load(), 3 + 2);
}

// A failed write (the encoder went away, the disk is full) stops the capture
// with its own error, from the next Push or from Finish, and later jobs are dropped.
TEST(FrameQueue, TheFirstFailureComesOutAndStopsTheRest) {
  std::atomic<int> ranAfter{0};
  FrameQueue queue(1, 1);
  queue.Push([] { throw std::runtime_error("ffmpeg stopped taking frames"); });
  bool thrown = false;
  try {
    for (int i = 0; i < 100; ++i) queue.Push([&ranAfter] { ++ranAfter; });
    queue.Finish();
  } catch (const std::runtime_error& error) {
    thrown = true;
    EXPECT_STREQ(error.what(), "ffmpeg stopped taking frames");
  }
  EXPECT_TRUE(thrown);
  EXPECT_LT(ranAfter.load(), 100);
}

}  // namespace
