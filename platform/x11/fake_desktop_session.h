#pragma once

#include <mutex>

#include "platform/x11/desktop_session.h"

namespace platform {

// A desktop session with the facts a test gives.
class FakeDesktopSession final : public DesktopSession {
 public:
  explicit FakeDesktopSession(DesktopSessionFacts facts = {}) : facts_(std::move(facts)) {}

  static DesktopSessionFacts wayland() {
    return {.sessionType = "wayland", .waylandDisplay = true, .xwayland = true};
  }

  DesktopSessionFacts facts() override {
    std::lock_guard<std::mutex> guard(lock_);
    return facts_;
  }
  void setFacts(DesktopSessionFacts facts) {
    std::lock_guard<std::mutex> guard(lock_);
    facts_ = std::move(facts);
  }

 private:
  std::mutex lock_;
  DesktopSessionFacts facts_;
};

}  // namespace platform
