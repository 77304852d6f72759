#pragma once

#include <atomic>
#include <mutex>

#include "platform/input/input_monitor.h"

namespace platform {

// A monitor whose events the test delivers with `deliver`, on the test's thread.
class FakeInputMonitor final : public InputMonitor {
 public:
  bool start(Callback callback) override {
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = std::move(callback);
    return startSucceeds_;
  }
  void sync() override { ++syncs_; }
  int syncs() const { return syncs_; }
  void stop() override {
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = nullptr;
  }

  void setStartSucceeds(bool succeeds) { startSucceeds_ = succeeds; }
  bool running() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<bool>(callback_);
  }
  void deliver(const InputEvent& event) {
    Callback callback;
    {
      std::lock_guard<std::mutex> guard(lock_);
      callback = callback_;
    }
    if (callback)
      callback(event);
  }

 private:
  mutable std::mutex lock_;
  Callback callback_;
  bool startSucceeds_ = true;
  std::atomic<int> syncs_{0};
};

}  // namespace platform
