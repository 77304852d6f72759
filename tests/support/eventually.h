#pragma once

#include <chrono>
#include <thread>

namespace orvanta::test {

// Waits on a condition with a generous time-out instead of sleeping: true once `predicate` holds, false when
// it still does not after `timeout`.
template <typename Predicate>
bool eventually(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace orvanta::test
