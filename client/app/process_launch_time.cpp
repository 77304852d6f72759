#include "client/app/process_launch_time.h"

#include <atomic>
#include <chrono>

namespace orvanta {

namespace {

std::atomic<bool> recorded{false};
std::atomic<double> secondsSinceEpoch{0.0};

}  // namespace

void ProcessLaunchTime::record() {
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  bool expected = false;
  if (recorded.compare_exchange_strong(expected, true))
    secondsSinceEpoch.store(now);
}

ApplicationModel::Date ProcessLaunchTime::value() {
  if (!recorded.load())
    return ApplicationModel::distantPast();
  return ApplicationModel::Date(std::chrono::duration<double>(secondsSinceEpoch.load()));
}

}  // namespace orvanta
