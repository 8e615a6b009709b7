// Threads that share a scan's processes, kept from one scan to the next:
// a watch's ticks and an endpoint's scrapes start none of their own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ScanCrew {
 public:
  ScanCrew() = default;
  ~ScanCrew();
  ScanCrew(const ScanCrew&) = delete;
  ScanCrew& operator=(const ScanCrew&) = delete;

  // Runs job(0) .. job(parts - 1), each part on a thread of its own, the
  // calling thread taking part 0 and any part whose thread cannot start;
  // returns once every part is done.
  void run(size_t parts, const std::function<void(size_t)>& job);

 private:
  void serve(size_t part, unsigned long first_round);

  std::vector<std::thread> threads_;  // threads_[i] takes part i + 1
  std::mutex mu_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t)>* job_ = nullptr;
  size_t parts_ = 0;
  size_t unfinished_ = 0;  // parts of this round not yet done by the threads
  unsigned long round_ = 0;
  bool stop_ = false;
};
