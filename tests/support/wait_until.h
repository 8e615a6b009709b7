// Waiting, bounded, for something another process or the X server does.
#pragma once

#include <chrono>
#include <thread>

// Polls `done` every 5 ms for at most `limit`; true once it held.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  for (Clock::time_point end = Clock::now() + limit; Clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}
