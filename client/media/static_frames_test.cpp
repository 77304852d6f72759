#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "client/media/media_bridge_test_fixture.h"
#include "tests/support/log_capture.h"

// The static-frame fallback of the media bridge, on a manual clock.
namespace orvanta {
namespace {

using test::LogCapture;
using test::MediaBridgeFixture;
using namespace std::chrono_literals;

size_t framesSent(const MediaBridgeFixture& f) {
  return f.framework->frameCount();
}

TEST(StaticFramesTest, FrameRateGivesTheIntervalAndTheConditionIsCheckedOncePerSecond) {
  struct Case {
    int frameRate;
    std::chrono::milliseconds run;
    size_t frames;  // the first at once, then one per interval
  };
  const std::vector<Case> cases = {
      {0, 3000ms, 4}, {-5, 2000ms, 3}, {1, 2000ms, 3}, {15, 1100ms, 17}, {30, 500ms, 16},
  };
  for (const auto& c : cases) {
    MediaBridgeFixture f;
    LogCapture log;
    f.startStream();
    f.bridge->setFrameRate(c.frameRate);
    std::atomic<int> checks{0};
    f.bridge->startStaticFrames("hello", [&] {
      ++checks;
      return true;
    });
    f.runDue();
    f.advance(c.run);
    EXPECT_EQ(framesSent(f), c.frames) << "rate " << c.frameRate;
    // At 0 s and then whenever a second has passed since the last check.
    EXPECT_EQ(checks.load(), static_cast<int>(c.run / 1000ms) + 1) << "rate " << c.frameRate;
    EXPECT_TRUE(log.waitFor(TheMediaService::kComponent,
                            "Sending static text 'hello' with frame rate: " + std::to_string(c.frameRate)));
    auto calls = f.framework->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "sendARGBFrame 1024 768");
  }
}

TEST(StaticFramesTest, AConditionAlreadyFalseMakesNoTimerAndNoLogLine) {
  MediaBridgeFixture f;
  LogCapture log;
  f.startStream();
  f.bridge->showStaticText("never", [] { return false; });
  f.mainQueue->runPending();
  f.runDue();
  f.advance(2000ms);
  EXPECT_EQ(framesSent(f), 0u);
  EXPECT_TRUE(f.renderer->texts().empty());
  Logging::shared().logger().info(TheMediaService::kComponent, "marker");
  ASSERT_TRUE(log.waitFor(TheMediaService::kComponent, "marker"));
  for (const auto& entry : log.entries())
    EXPECT_EQ(entry.message.find("static text"), std::string::npos) << entry.message;
}

TEST(StaticFramesTest, AConditionTurningFalseIsNoticedWithinASecondWithOneStopLine) {
  MediaBridgeFixture f;
  LogCapture log;
  f.startStream();
  f.bridge->setFrameRate(10);
  std::atomic<bool> keep{true};
  f.bridge->startStaticFrames("temporary", [&] { return keep.load(); });
  f.runDue();
  f.advance(300ms);
  keep = false;
  const size_t before = framesSent(f);
  f.advance(3000ms);
  // Frames go on until the check at 1.0 s, then none.
  EXPECT_EQ(framesSent(f), before + 6);
  EXPECT_TRUE(log.waitFor(TheMediaService::kComponent,
                          "Stopping sending static text 'temporary' with frame rate: 10"));
  Logging::shared().logger().info(TheMediaService::kComponent, "marker");
  ASSERT_TRUE(log.waitFor(TheMediaService::kComponent, "marker"));
  int stops = 0;
  for (const auto& entry : log.entries())
    stops += entry.message.rfind("Stopping sending static text", 0) == 0 ? 1 : 0;
  EXPECT_EQ(stops, 1);
}

TEST(StaticFramesTest, ASecondTextReplacesTheFirst) {
  MediaBridgeFixture f;
  f.startStream();
  f.bridge->startStaticFrames("first", [] { return true; });
  f.runDue();
  f.advance(200ms);
  f.bridge->startStaticFrames("second text", [] { return true; });
  f.runDue();
  const size_t switched = framesSent(f);
  f.advance(1000ms);
  auto frames = f.framework->frames();
  ASSERT_GT(frames.size(), switched);
  const auto second = frames[switched];
  // The fake renderer marks one white pixel per character: the second text's picture.
  EXPECT_EQ((*second)[4 * 10], 0xff);
  for (size_t i = switched; i < frames.size(); ++i)
    EXPECT_EQ(frames[i], second) << "frame " << i << " is not the second text's picture";
  // Every frame of one run is the same buffer.
  EXPECT_EQ(frames[0], frames[1]);
}

TEST(StaticFramesTest, StartOrStopOfTheStreamEndsARunButPauseDoesNot) {
  struct Case {
    const char* name;
    std::function<void(MediaBridgeFixture&)> act;
    bool keepsSending;
  };
  const std::vector<Case> cases = {
      {"pause", [](auto& f) { f.bridge->pause(); }, true},
      {"stop", [](auto& f) { f.bridge->stop(); }, false},
      {"start from paused",
       [](auto& f) {
         f.bridge->pause();
         f.bridge->start();
       },
       false},
      {"start while active does nothing", [](auto& f) { f.bridge->start(); }, true},
  };
  for (const auto& c : cases) {
    MediaBridgeFixture f;
    f.startStream();
    f.bridge->startStaticFrames("text", [] { return true; });
    f.runDue();
    f.advance(100ms);
    c.act(f);
    const size_t before = framesSent(f);
    f.advance(500ms);
    if (c.keepsSending) {
      EXPECT_GT(framesSent(f), before) << c.name;
    } else {
      EXPECT_EQ(framesSent(f), before) << c.name;
    }
  }
}

// Tracks of the recording framework behind one that, at the first picture after `hold` is armed, starts the
// armed action on another thread and gives it 100 ms before the picture goes on.
struct PictureHold {
  std::mutex lock;
  std::function<void()> action;
  std::thread other;  // runs the action; joined by the test
  std::function<void()> take() {
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(action, nullptr);
  }
};

class HoldingTrack final : public platform::ScreenTrack {
 public:
  HoldingTrack(std::shared_ptr<platform::ScreenTrack> inner, std::shared_ptr<PictureHold> hold)
      : inner_(std::move(inner)), hold_(std::move(hold)) {}
  void switchScreen(uint32_t id, int width, int height, int rate) override {
    inner_->switchScreen(id, width, height, rate);
  }
  void setStreamingMode(int mode) override { inner_->setStreamingMode(mode); }
  void start() override { inner_->start(); }
  void pause() override { inner_->pause(); }
  void setOutputFormat(int width, int height, int rate) override {
    inner_->setOutputFormat(width, height, rate);
  }
  void excludeWindow(uint32_t id) override { inner_->excludeWindow(id); }
  void getFrameSize(uint64_t& width, uint64_t& height) override { inner_->getFrameSize(width, height); }
  void sendARGBFrame(std::shared_ptr<const std::vector<uint8_t>> data, int width, int height) override {
    if (auto action = hold_->take()) {
      hold_->other = std::thread(std::move(action));
      std::this_thread::sleep_for(100ms);
    }
    inner_->sendARGBFrame(std::move(data), width, height);
  }

 private:
  std::shared_ptr<platform::ScreenTrack> inner_;
  std::shared_ptr<PictureHold> hold_;
};

class HoldingService final : public platform::MediaFrameworkService {
 public:
  HoldingService(std::shared_ptr<platform::MediaFrameworkService> inner, std::shared_ptr<PictureHold> hold)
      : inner_(std::move(inner)), hold_(std::move(hold)) {}
  std::shared_ptr<platform::ScreenTrack> createScreenTrack(
      const platform::ScreenTrackOptions& options) override {
    auto track = inner_->createScreenTrack(options);
    return track ? std::make_shared<HoldingTrack>(std::move(track), hold_) : nullptr;
  }
  bool handleChannelMessage(const std::string& message) override {
    return inner_->handleChannelMessage(message);
  }

 private:
  std::shared_ptr<platform::MediaFrameworkService> inner_;
  std::shared_ptr<PictureHold> hold_;
};

class HoldingFramework final : public platform::MediaFramework {
 public:
  HoldingFramework(std::shared_ptr<platform::MediaFramework> inner, std::shared_ptr<PictureHold> hold)
      : inner_(std::move(inner)), hold_(std::move(hold)) {}
  std::shared_ptr<platform::MediaFrameworkService> createService(
      const platform::MediaConfiguration& configuration,
      std::weak_ptr<platform::MediaFrameworkDelegate> delegate) override {
    auto service = inner_->createService(configuration, std::move(delegate));
    return service ? std::make_shared<HoldingService>(std::move(service), hold_) : nullptr;
  }

 private:
  std::shared_ptr<platform::MediaFramework> inner_;
  std::shared_ptr<PictureHold> hold_;
};

// A resume that supersedes the pictures while one is on its way to the track: that picture must not follow
// the switch back to the display, or the track sends it whole to the technician after the stream came back.
TEST(StaticFramesTest, APictureOnItsWayWhenTheStreamResumesReachesTheTrackBeforeTheSwitch) {
  auto hold = std::make_shared<PictureHold>();
  MediaBridgeFixture f(false, std::nullopt, [hold](std::shared_ptr<platform::MediaFramework> inner) {
    return std::make_shared<HoldingFramework>(std::move(inner), hold);
  });
  f.startStream();
  f.bridge->pause();
  {
    std::lock_guard<std::mutex> guard(hold->lock);
    hold->action = [&f] { f.bridge->start(); };
  }
  f.bridge->startStaticFrames("text", [] { return true; });
  f.runDue();
  ASSERT_TRUE(hold->other.joinable());
  hold->other.join();
  f.advance(200ms);

  const auto calls = f.framework->calls();
  const auto firstSwitch = std::find_if(
      calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("switchScreen", 0) == 0; });
  ASSERT_NE(firstSwitch, calls.end()) << testing::PrintToString(calls);
  EXPECT_EQ(std::count(firstSwitch, calls.end(), "sendARGBFrame 1024 768"), 0)
      << testing::PrintToString(calls);
  EXPECT_EQ(f.framework->frameCount(), 1u);
  EXPECT_EQ(f.bridge->streamState(), StreamState::active);
}

TEST(StaticFramesTest, AStartDuringPreparationLeavesNoTimer) {
  for (bool stopInstead : {false, true}) {
    MediaBridgeFixture f;
    f.startStream();
    f.bridge->pause();
    // The timer's first deadline is read between taking the generation and storing the timer: a stream
    // start or stop lands exactly there.
    f.scheduler->onNextNow([&] {
      if (stopInstead)
        f.bridge->stop();
      else
        f.bridge->start();
    });
    f.bridge->startStaticFrames("text", [] { return true; });
    f.runDue();
    f.advance(1000ms);
    EXPECT_EQ(framesSent(f), 0u) << (stopInstead ? "stop" : "start");
  }
}

TEST(StaticFramesTest, WithoutATrackTheTimerRunsButSendsNothing) {
  MediaBridgeFixture f;
  std::atomic<int> checks{0};
  f.bridge->startStaticFrames("no track", [&] {
    ++checks;
    return true;
  });
  f.runDue();
  f.advance(2500ms);
  EXPECT_EQ(framesSent(f), 0u);
  EXPECT_EQ(checks.load(), 3);
}

TEST(StaticFramesTest, ACaptureIssueInALoginWindowRunAsksToTerminateAndStillShowsThePicture) {
  MediaBridgeFixture f(/*terminateOnCaptureIssue=*/true);
  f.startStream();
  f.bridge->showCaptureIssue(TheMediaService::kCaptureIssueText);
  f.mainQueue->runPending();
  f.runDue();
  f.advance(100ms);
  EXPECT_EQ(f.terminations.load(), 1);
  EXPECT_GT(framesSent(f), 0u);
  EXPECT_EQ(f.renderer->texts(), std::vector<std::string>{TheMediaService::kCaptureIssueText});
}

TEST(StaticFramesTest, AnUnrenderablePictureStartsNoRun) {
  MediaBridgeFixture f;
  f.startStream();
  f.renderer->setFail(true);
  f.bridge->startStaticFrames("text", [] { return true; });
  f.runDue();
  f.advance(500ms);
  EXPECT_EQ(framesSent(f), 0u);
}

}  // namespace
}  // namespace orvanta
