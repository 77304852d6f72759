#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "client/framework/screens/ov_screen_platform.h"
#include "platform/x11/fake_capture_permission.h"
#include "platform/x11/fake_display_list.h"
#include "platform/x11/fake_lock_state.h"
#include "platform/x11/fake_screen_capturer.h"

namespace orvanta::test {

// Installs fake screen services for the life of the object and restores the defaults afterwards.
class FakeOVScreenPlatform final {
 public:
  FakeOVScreenPlatform() {
    auto platform = std::make_shared<OVScreenPlatform>();
    platform->displays = displays;
    platform->capturer = capturer;
    platform->lockState = lockState;
    platform->permission = permission;
    platform->privacyCurtainWindowIDs = [ids = curtainWindows] { return *ids; };
    platform->currentDisplayID = [id = currentDisplay] { return *id; };
    OVScreenPlatform::install(std::move(platform));
  }
  ~FakeOVScreenPlatform() { OVScreenPlatform::install(nullptr); }
  FakeOVScreenPlatform(const FakeOVScreenPlatform&) = delete;
  FakeOVScreenPlatform& operator=(const FakeOVScreenPlatform&) = delete;

  std::shared_ptr<platform::FakeDisplayList> displays = std::make_shared<platform::FakeDisplayList>();
  std::shared_ptr<platform::FakeScreenCapturer> capturer = std::make_shared<platform::FakeScreenCapturer>();
  std::shared_ptr<platform::FakeLockState> lockState = std::make_shared<platform::FakeLockState>();
  std::shared_ptr<platform::FakeCapturePermission> permission =
      std::make_shared<platform::FakeCapturePermission>();
  // Set before the helpers run; read on the capturing thread.
  std::shared_ptr<std::vector<uint32_t>> curtainWindows = std::make_shared<std::vector<uint32_t>>();
  std::shared_ptr<std::optional<uint32_t>> currentDisplay = std::make_shared<std::optional<uint32_t>>();
};

// Waits (generously) for a value handed to a completion on another thread; nothing on time-out.
template <typename T>
class CompletionProbe final {
 public:
  std::function<void(T)> completion() {
    return [state = state_](T value) {
      std::lock_guard<std::mutex> guard(state->lock);
      ++state->calls;
      if (state->calls == 1)
        state->promise.set_value(std::move(value));
    };
  }
  std::optional<T> wait(std::chrono::seconds timeout = std::chrono::seconds(20)) {
    if (future_.wait_for(timeout) != std::future_status::ready)
      return std::nullopt;
    return future_.get();
  }
  int calls() const {
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->calls;
  }

 private:
  struct State {
    std::mutex lock;
    std::promise<T> promise;
    int calls = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::future<T> future_ = state_->promise.get_future();
};

}  // namespace orvanta::test
