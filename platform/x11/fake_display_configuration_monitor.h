#pragma once

#include <mutex>
#include <vector>

#include "platform/x11/display_configuration.h"

namespace platform {

// A display configuration the test sets; `notify` plays a notification on the calling thread.
class FakeDisplayConfigurationMonitor final : public DisplayConfigurationMonitor {
 public:
  explicit FakeDisplayConfigurationMonitor(std::vector<DisplayState> displays = {})
      : displays_(std::move(displays)) {}

  std::vector<DisplayState> snapshot() override {
    std::lock_guard<std::mutex> guard(lock_);
    return displays_;
  }
  void start(Callback callback) override {
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = std::move(callback);
    ++starts_;
  }
  void stop() override {
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = nullptr;
  }

  void setDisplays(std::vector<DisplayState> displays) {
    std::lock_guard<std::mutex> guard(lock_);
    displays_ = std::move(displays);
  }
  void notify(uint32_t displayId, uint32_t flags) {
    Callback callback;
    {
      std::lock_guard<std::mutex> guard(lock_);
      callback = callback_;
    }
    if (callback)
      callback(DisplayChange{displayId, flags});
  }
  int starts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return starts_;
  }

  static DisplayState display(uint32_t id, Rect frame, DisplayMode mode, bool primary = false) {
    DisplayState state;
    state.info.id = id;
    state.info.name = "FAKE-" + std::to_string(id);
    state.info.frame = frame;
    state.info.primary = primary;
    state.mode = mode;
    return state;
  }

 private:
  mutable std::mutex lock_;
  std::vector<DisplayState> displays_;
  Callback callback_;
  int starts_ = 0;
};

}  // namespace platform
