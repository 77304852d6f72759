#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "client/ui/foundation/accessibility_announcer.h"

namespace orvanta {

// Records what would have been announced.
class FakeAccessibilityAnnouncer final : public AccessibilityAnnouncer {
 public:
  void announce(const std::string& text) override {
    std::lock_guard lock(mutex_);
    announcements_.push_back(text);
  }
  std::vector<std::string> announcements() const {
    std::lock_guard lock(mutex_);
    return announcements_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> announcements_;
};

}  // namespace orvanta
