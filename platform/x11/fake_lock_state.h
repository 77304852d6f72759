#pragma once

#include <atomic>
#include <optional>

#include "platform/x11/lock_state.h"

namespace platform {

class FakeLockState final : public LockState {
 public:
  explicit FakeLockState(std::optional<bool> locked = false) { set(locked); }

  // Nothing means no source can tell.
  void set(std::optional<bool> locked) { state_ = locked ? (*locked ? 1 : 0) : -1; }

  std::optional<bool> screenLocked() override {
    int state = state_;
    if (state < 0)
      return std::nullopt;
    return state == 1;
  }

 private:
  std::atomic<int> state_{0};
};

}  // namespace platform
