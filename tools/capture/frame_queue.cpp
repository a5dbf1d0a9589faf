/*
 * Runs pushed jobs on worker threads that share one mutex, one condition variable and a bounded
 * deque. Push waits for room, workers pop from the front and count themselves in running_ while a
 * job runs, and Finish waits for an empty deque with nothing running. A job's first exception is
 * kept, drops the waiting jobs, and is rethrown by the next Push or Finish.
 */
#include "tools/capture/frame_queue.h"

#include <algorithm>

FrameQueue::FrameQueue(int workers, int capacity)
    : capacity_(static_cast<std::size_t>(std::max(1, capacity))) {
  for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Work(); });
}

FrameQueue::~FrameQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void FrameQueue::Push(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || jobs_.size() < capacity_; });
  RethrowFailure();
  jobs_.push_back(std::move(job));
  lock.unlock();
  changed_.notify_all();
}

void FrameQueue::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || (jobs_.empty() && running_ == 0); });
  RethrowFailure();
}

void FrameQueue::RethrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

void FrameQueue::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    // The lock is released while the job runs so that Push, Finish and the other workers are not
    // held up by it.
    lock.unlock();
    std::exception_ptr failed;
    try {
      job();
    } catch (...) {
      failed = std::current_exception();
    }
    job = nullptr;  // the frame it held goes now, not with the next job
    lock.lock();
    --running_;
    if (failed && !failure_) {
      failure_ = failed;
      jobs_.clear();
    }
    changed_.notify_all();
  }
}

int SideBySideWorkers() {
  return std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
}
