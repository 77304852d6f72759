#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace orvanta {

// How a process run ended.
class ShellRunOutcome {
 public:
  // The process ran and exited with this status.
  struct Terminated {
    std::int32_t exitCode = 0;
    std::string standardOutput;
    std::string standardError;
    bool operator==(const Terminated&) const = default;
  };
  // The run could not start, or its files could not be prepared or read.
  struct FailedToLaunch {
    std::int64_t errorCode = -1;
    std::string errorDescription;
    std::string standardOutput;
    std::string standardError;
    bool operator==(const FailedToLaunch&) const = default;
  };
  // The wait for the exit status ended at the time limit.
  struct TimedOutWaitingForExit {
    double timeout = 0;
    std::string standardOutput;
    std::string standardError;
    bool operator==(const TimedOutWaitingForExit&) const = default;
  };
  enum class Kind { terminated, failedToLaunch, timedOutWaitingForExit };

  ShellRunOutcome(Terminated value) : value_(std::move(value)) {}
  ShellRunOutcome(FailedToLaunch value) : value_(std::move(value)) {}
  ShellRunOutcome(TimedOutWaitingForExit value) : value_(std::move(value)) {}

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Terminated* terminated() const { return std::get_if<Terminated>(&value_); }
  const FailedToLaunch* failedToLaunch() const { return std::get_if<FailedToLaunch>(&value_); }
  const TimedOutWaitingForExit* timedOut() const { return std::get_if<TimedOutWaitingForExit>(&value_); }
  const std::string& standardOutput() const;
  const std::string& standardError() const;

  // One line: "exitCode: 0", "error: -1, errorDescription: <text>",
  // "status: timedOutAfter30s (command exit code not captured)" (the limit rounded up to whole seconds).
  std::string description() const;

  bool operator==(const ShellRunOutcome&) const = default;

 private:
  std::variant<Terminated, FailedToLaunch, TimedOutWaitingForExit> value_;
};

}  // namespace orvanta
