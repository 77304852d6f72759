#pragma once

#include <mutex>
#include <vector>

#include "platform/x11/display_list.h"

namespace platform {

// A display list whose monitors the test sets.
class FakeDisplayList final : public DisplayList {
 public:
  explicit FakeDisplayList(std::vector<DisplayInfo> displays = {}) : displays_(std::move(displays)) {}

  void setDisplays(std::vector<DisplayInfo> displays) {
    std::lock_guard<std::mutex> guard(lock_);
    displays_ = std::move(displays);
  }

  std::vector<DisplayInfo> displays() override {
    std::lock_guard<std::mutex> guard(lock_);
    return displays_;
  }

  // A monitor for tests: id, frame in pixels, primary flag.
  static DisplayInfo display(uint32_t id, Rect frame, bool primary = false) {
    DisplayInfo info;
    info.id = id;
    info.name = "FAKE-" + std::to_string(id);
    info.frame = frame;
    info.primary = primary;
    return info;
  }

 private:
  std::mutex lock_;
  std::vector<DisplayInfo> displays_;
};

}  // namespace platform
