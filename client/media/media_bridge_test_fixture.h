#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/manual_main_queue.h"
#include "base/manual_scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "client/media/fake_media_bridge_links.h"
#include "client/media/the_media_service.h"
#include "platform/media/fake_media_framework.h"
#include "platform/media/fake_static_text_renderer.h"

namespace orvanta::test {

// A manual scheduler that can run a hook the next time someone reads its clock.
class HookScheduler final : public Scheduler {
 public:
  Clock::time_point now() const override {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> guard(lock_);
      hook = std::exchange(onNextNow_, nullptr);
    }
    if (hook)
      hook();
    return inner_.now();
  }
  void advance(Duration step) { inner_.advance(step); }
  void runDue() { inner_.runDue(); }
  void onNextNow(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(lock_);
    onNextNow_ = std::move(hook);
  }

 protected:
  void post(Duration delay, Task task) override { inner_.schedule(delay, std::move(task)); }

 private:
  mutable ManualScheduler inner_;
  mutable std::mutex lock_;
  mutable std::function<void()> onNextNow_;
};

class RecordingMediaDelegate final : public MediaServiceDelegate {
 public:
  void mediaConnectionStateChanged(MediaConnectionState state) override {
    std::lock_guard<std::mutex> guard(lock_);
    states_.push_back(state);
  }
  void mediaFailedWithUnrecoverableError(MediaServiceFailure failure) override {
    std::lock_guard<std::mutex> guard(lock_);
    failures_.push_back(std::move(failure));
  }
  std::vector<MediaConnectionState> states() const {
    std::lock_guard<std::mutex> guard(lock_);
    return states_;
  }
  std::vector<MediaServiceFailure> failures() const {
    std::lock_guard<std::mutex> guard(lock_);
    return failures_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<MediaConnectionState> states_;
  std::vector<MediaServiceFailure> failures_;
};

// The bridge over fakes of everything it uses; the main queue and time move only when the test says so.
struct MediaBridgeFixture {
  std::shared_ptr<platform::FakeMediaFramework> framework = std::make_shared<platform::FakeMediaFramework>();
  std::shared_ptr<FakeMediaChannels> channels = std::make_shared<FakeMediaChannels>();
  std::shared_ptr<FakeMediaProxySource> proxy = std::make_shared<FakeMediaProxySource>();
  std::shared_ptr<FakeScreenSleep> sleep = std::make_shared<FakeScreenSleep>();
  std::shared_ptr<platform::FakeStaticTextRenderer> renderer =
      std::make_shared<platform::FakeStaticTextRenderer>();
  std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>();
  std::shared_ptr<HookScheduler> scheduler = std::make_shared<HookScheduler>();
  std::shared_ptr<ThreadDispatchQueue> staticQueue =
      std::make_shared<ThreadDispatchQueue>("com.orvanta.media.static-fallback",
                                            ThreadDispatchQueue::Options{.scheduler = scheduler});
  std::shared_ptr<RecordingMediaDelegate> delegate = std::make_shared<RecordingMediaDelegate>();

  std::mutex lock;
  uint32_t displayId = 7;
  OVScreen screen;
  std::optional<bool> paused = false;
  std::optional<int64_t> maxFps;
  std::optional<std::vector<uint32_t>> shareable = std::vector<uint32_t>{7, 9};
  std::vector<uint32_t> curtainWindows;
  std::atomic<bool> permitted{true};
  std::atomic<bool> reachable{true};
  std::atomic<int> permissionRequests{0};
  std::atomic<int> terminations{0};
  std::atomic<int> pauseSessions{0};
  std::shared_ptr<TheMediaService> bridge;

  // `wrap` may put a framework of the test's own in front of the recording one.
  explicit MediaBridgeFixture(
      bool terminateOnCaptureIssue = false,
      std::optional<MediaProxyCredentials> commandLine = std::nullopt,
      std::function<std::shared_ptr<platform::MediaFramework>(std::shared_ptr<platform::MediaFramework>)>
          wrap = nullptr) {
    screen.frame = OVRect{0, 0, 1440, 900};
    screen.UID = 7;
    TheMediaService::Parts parts;
    parts.framework = wrap ? wrap(framework) : framework;
    parts.channels = channels;
    parts.screenSleep = sleep;
    parts.textRenderer = renderer;
    parts.mainQueue = mainQueue;
    parts.scheduler = scheduler;
    parts.staticFrameQueue = staticQueue;
    parts.currentDisplayID = [this] {
      std::lock_guard<std::mutex> guard(lock);
      return displayId;
    };
    parts.currentScreen = [this] {
      std::lock_guard<std::mutex> guard(lock);
      return screen;
    };
    parts.sessionPaused = [this] {
      std::lock_guard<std::mutex> guard(lock);
      return paused;
    };
    parts.maxFpsToggle = [this] {
      std::lock_guard<std::mutex> guard(lock);
      return maxFps;
    };
    parts.shareableDisplayIDs = [this] {
      std::lock_guard<std::mutex> guard(lock);
      return shareable;
    };
    parts.privacyCurtainWindowIDs = [this] {
      std::lock_guard<std::mutex> guard(lock);
      return curtainWindows;
    };
    parts.capturePermitted = [this] { return permitted.load(); };
    parts.requestCapturePermission = [this] { ++permissionRequests; };
    parts.screenReachable = [this] { return reachable.load(); };
    parts.commandLineProxyCredentials = std::move(commandLine);
    parts.terminateOnCaptureIssue = terminateOnCaptureIssue;
    parts.requestTermination = [this] { ++terminations; };
    parts.sendPauseSession = [this] { ++pauseSessions; };
    bridge = std::make_shared<TheMediaService>(std::move(parts));
    bridge->initialize();
    bridge->setProxySource(proxy);
    bridge->setDelegate(delegate);
  }

  ~MediaBridgeFixture() {
    // Main-queue hops hold the bridge until they have run: let them run.
    mainQueue->advance(std::chrono::seconds(10));
    bridge.reset();
    staticQueue->stop();
  }

  // Moves time in steps of a millisecond, letting the static-frame queue finish each step's ticks.
  void advance(std::chrono::milliseconds total) {
    for (auto i = std::chrono::milliseconds(0); i < total; ++i) {
      scheduler->advance(std::chrono::milliseconds(1));
      staticQueue->sync([] {});
    }
  }
  void runDue() {
    scheduler->runDue();
    staticQueue->sync([] {});
  }
  // A started stream: service and track made, calls cleared.
  void startStream() {
    bridge->start();
    framework->clearCalls();
  }
};

}  // namespace orvanta::test
