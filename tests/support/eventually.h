#pragma once

#include <chrono>
#include <thread>

namespace orvanta::test {

// Waits on a condition with a generous time-out instead of sleeping: true once `predicate` holds, false when
// it still does not after `timeout`. `interval` is the pause between two looks: a predicate that asks another
// process (a peer's control route, the X server's screen) takes a longer one, so that the asking does not
// slow down what it waits for.
template <typename Predicate>
bool eventually(Predicate predicate,
                std::chrono::milliseconds timeout = std::chrono::seconds(10),
                std::chrono::milliseconds interval = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace orvanta::test
