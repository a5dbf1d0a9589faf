#pragma once
// Work on finished frames (encoding, writing) on threads of its own, so the
// renderer goes on with the next frame meanwhile. At most `capacity` jobs wait
// (each holds a whole frame); Push blocks beyond that. One worker runs the jobs
// in order (a video's frames); several run them side by side (numbered files).
// The first job that throws stops the rest: its error comes out of the next
// Push or of Finish.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FrameQueue {
 public:
  FrameQueue(int workers, int capacity);
  ~FrameQueue();  // drops the jobs still waiting and joins the workers
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  void Push(std::function<void()> job);
  // Waits until every job has run; rethrows the first failure.
  void Finish();

 private:
  void Work();
  void RethrowFailure();  // with mutex_ held

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  std::size_t capacity_;
  int running_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;
};

// Workers for jobs that may run side by side: one per core, at least two, so
// the cores the renderer leaves idle are used.
int SideBySideWorkers();
