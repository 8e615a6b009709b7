#include "scan_crew.h"

#include <algorithm>
#include <system_error>

ScanCrew::~ScanCrew() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

// A thread started for a round waits for that round, never for one before.
void ScanCrew::serve(size_t part, unsigned long first_round) {
  unsigned long seen = first_round - 1;
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || round_ != seen; });
    if (stop_) return;
    seen = round_;
    if (part >= parts_) continue;  // this round needs fewer threads
    const std::function<void(size_t)>& job = *job_;
    lock.unlock();
    job(part);
    lock.lock();
    if (--unfinished_ == 0) done_.notify_one();
  }
}

void ScanCrew::run(size_t parts, const std::function<void(size_t)>& job) {
  // std::thread reports a thread it cannot start only by throwing; the
  // parts beyond the threads there are are then done here.
  while (threads_.size() + 1 < parts) {
    try {
      threads_.emplace_back(&ScanCrew::serve, this, threads_.size() + 1, round_ + 1);
    } catch (const std::system_error&) {
      break;
    }
  }
  const size_t shared = std::min(parts, threads_.size() + 1);
  {
    std::lock_guard<std::mutex> lock(mu_);
    job_ = &job;
    parts_ = shared;
    unfinished_ = shared - 1;
    ++round_;
  }
  if (shared > 1) wake_.notify_all();
  job(0);
  for (size_t part = shared; part < parts; ++part) job(part);
  std::unique_lock<std::mutex> lock(mu_);
  done_.wait(lock, [&] { return unfinished_ == 0; });
}
