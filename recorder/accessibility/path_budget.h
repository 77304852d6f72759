#pragma once

#include <chrono>
#include <functional>

namespace kestrix {

// The time one element path may take. Each step of a path walk is a blocking call into another application,
// at most one messaging time-out long; a walk that runs out of time ends with what it has, so one click never
// holds the event queue for long.
class PathBudget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The budget of the paths made for one click.
  static constexpr std::chrono::milliseconds kPerClick{1500};

  PathBudget(std::chrono::steady_clock::duration limit, Clock clock = std::chrono::steady_clock::now)
      : clock_(std::move(clock)), deadline_(clock_() + limit) {}

  static PathBudget unlimited() { return PathBudget(std::chrono::hours(24 * 365)); }
  static PathBudget forClick(Clock clock = std::chrono::steady_clock::now) {
    return PathBudget(kPerClick, std::move(clock));
  }

  bool exhausted() const { return clock_() >= deadline_; }

 private:
  Clock clock_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace kestrix
