#pragma once

#include <mutex>

#include "platform/presence/user_presence.h"

namespace platform::presence {

// Answers the state the test sets.
class FakeUserPresenceStateProvider final : public UserPresenceStateProvider {
 public:
  void set(UserPresenceState state) {
    std::lock_guard lock(mutex_);
    state_ = state;
  }
  UserPresenceState currentState() override {
    std::lock_guard lock(mutex_);
    return state_;
  }

 private:
  std::mutex mutex_;
  UserPresenceState state_;
};

}  // namespace platform::presence
