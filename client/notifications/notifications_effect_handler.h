#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "client/notifications/notifications_events.h"

namespace orvanta {

// Runs the notifications loop's effects on the loop's thread: calls the callback of the answered question as
// the answer and the dialog kind say, logs the answer, and reports how long the user took for a yes or no.
class NotificationsEffectHandler final {
 public:
  static constexpr const char* kLogComponent = "Notifications Controller";

  struct Options {
    // Started by the agent for unattended access: while prompting is bypassed, permission requests and
    // downloads are granted (nobody is there to ask); otherwise they are refused.
    bool unattended = false;
    // Whole milliseconds from a question's creation to its yes/no answer; added up by the metrics loop.
    std::function<void(std::int64_t milliseconds)> reportResponseTime{};
    std::function<AppNotification::Clock::time_point()> now = [] { return AppNotification::Clock::now(); };
  };

  explicit NotificationsEffectHandler(Options options);

  void handle(const NotificationsEffect& effect) const;

 private:
  void autoAcknowledge(const AppNotification& notification) const;
  void acknowledge(const AppNotification& notification) const;
  void acknowledgeYesNo(bool result, const AppNotification& notification) const;
  void withdraw(const AppNotification& notification) const;

  Options options_;
};

}  // namespace orvanta
