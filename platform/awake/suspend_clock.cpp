#include "platform/awake/suspend_clock.h"

#include <time.h>

namespace platform::awake {
namespace {

double seconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

double suspendedSeconds() {
  // Monotonic first: the difference can then only come out a little low, never high.
  const double monotonic = seconds(CLOCK_MONOTONIC);
  const double boot = seconds(CLOCK_BOOTTIME);
  return boot - monotonic;
}

}  // namespace platform::awake
