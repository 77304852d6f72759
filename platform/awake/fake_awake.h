#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/awake/sleep_inhibitor.h"

namespace platform::awake {

// Counts holds and display wakes, so tests see what a flow asked for and when it let go.
class FakeAwakeHolds final : public SleepInhibitor, public DisplayWake {
 public:
  std::unique_ptr<AwakeHold> hold(const std::string& why) override { return make("sleep: " + why); }
  void wakeDisplay() override {
    std::lock_guard guard(state_->mutex);
    ++state_->displayWakes;
  }
  std::unique_ptr<AwakeHold> holdDisplay(const std::string& reason) override {
    return make("display: " + reason);
  }
  bool wasWokenRecently(double) override {
    std::lock_guard guard(state_->mutex);
    return state_->wokenRecently;
  }
  void setWokenRecently(bool woken) {
    std::lock_guard guard(state_->mutex);
    state_->wokenRecently = woken;
  }

  int displayWakes() const {
    std::lock_guard guard(state_->mutex);
    return state_->displayWakes;
  }
  // The reasons of the holds that are still held.
  std::vector<std::string> held() const {
    std::lock_guard guard(state_->mutex);
    return state_->held;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    int displayWakes = 0;
    bool wokenRecently = false;
    std::vector<std::string> held;
  };
  class Hold final : public AwakeHold {
   public:
    Hold(std::shared_ptr<State> state, std::string reason)
        : state_(std::move(state)), reason_(std::move(reason)) {}
    ~Hold() override {
      std::lock_guard guard(state_->mutex);
      for (auto it = state_->held.begin(); it != state_->held.end(); ++it)
        if (*it == reason_) {
          state_->held.erase(it);
          break;
        }
    }

   private:
    std::shared_ptr<State> state_;
    std::string reason_;
  };
  std::unique_ptr<AwakeHold> make(std::string reason) {
    std::lock_guard guard(state_->mutex);
    state_->held.push_back(reason);
    return std::make_unique<Hold>(state_, std::move(reason));
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace platform::awake
