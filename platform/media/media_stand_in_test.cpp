#include "platform/media/media_stand_in.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/manual_scheduler.h"
#include "platform/x11/fake_display_list.h"
#include "platform/x11/fake_screen_capturer.h"
#include "tests/support/eventually.h"

namespace platform {
namespace {

using orvanta::test::eventually;

class RecordingDelegate final : public MediaFrameworkDelegate {
 public:
  bool sendChannelMessage(const std::string& name, const std::string& message) override {
    std::lock_guard<std::mutex> guard(lock);
    messages.push_back(name + " " + message);
    return true;
  }
  bool sendTiles(std::vector<TileBox> tiles) override {
    std::unique_lock<std::mutex> guard(lock);
    batches.push_back(std::move(tiles));
    letGo.wait(guard, [&] { return !held; });
    if (refused > 0) {
      --refused;
      return false;
    }
    return true;
  }
  void onLogMessage(int, const std::string&) override {}
  void onRtcStateChanged(int state) override {
    std::lock_guard<std::mutex> guard(lock);
    states.push_back(state);
  }
  void onFailure(int type, const std::string& error) override {
    std::lock_guard<std::mutex> guard(lock);
    failures.push_back(std::to_string(type) + " " + error);
  }

  size_t batchCount() {
    std::lock_guard<std::mutex> guard(lock);
    return batches.size();
  }
  std::vector<std::vector<TileBox>> batchesNow() {
    std::lock_guard<std::mutex> guard(lock);
    return batches;
  }
  std::vector<int> statesNow() {
    std::lock_guard<std::mutex> guard(lock);
    return states;
  }
  std::vector<std::string> messagesNow() {
    std::lock_guard<std::mutex> guard(lock);
    return messages;
  }
  std::vector<std::string> failuresNow() {
    std::lock_guard<std::mutex> guard(lock);
    return failures;
  }
  // While held, a batch is recorded and then waits on its way out until let go.
  void hold(bool on) {
    {
      std::lock_guard<std::mutex> guard(lock);
      held = on;
    }
    letGo.notify_all();
  }
  // The next `count` batches do not go out.
  void refuse(int count) {
    std::lock_guard<std::mutex> guard(lock);
    refused = count;
  }

 private:
  std::mutex lock;
  std::vector<std::string> messages;
  std::vector<std::vector<TileBox>> batches;
  std::vector<int> states;
  std::vector<std::string> failures;
  int refused = 0;  // the next batches to answer as not gone out
  bool held = false;
  std::condition_variable letGo;
};

struct StandInFixture {
  std::shared_ptr<FakeScreenCapturer> capturer = std::make_shared<FakeScreenCapturer>();
  std::shared_ptr<FakeDisplayList> displays = std::make_shared<FakeDisplayList>(
      std::vector<DisplayInfo>{FakeDisplayList::display(7, Rect{0, 0, 640, 480}, true),
                               FakeDisplayList::display(9, Rect{640, 0, 300, 200})});
  std::shared_ptr<orvanta::ManualScheduler> scheduler = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  MediaStandIn framework{MediaStandIn::Parts{capturer, displays, scheduler, 256}};
  std::shared_ptr<MediaFrameworkService> service;
  std::shared_ptr<ScreenTrack> track;

  explicit StandInFixture(int timeoutSeconds = 30) {
    auto configuration = MediaConfiguration::defaultConfiguration();
    configuration.setRtcConnectionTimeoutSec(timeoutSeconds);
    service = framework.createService(configuration, delegate);
    track = service->createScreenTrack(ScreenTrackOptions::defaultOptions());
  }
};

TEST(MediaStandInTest, TilesModeSendsEveryTileFirstThenNothingForAStillScreen) {
  StandInFixture f;
  f.track->switchScreen(9, 300, 200, 30);
  f.track->setStreamingMode(1);
  f.track->start();
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 1; }));
  auto first = f.delegate->batchesNow().front();
  EXPECT_EQ(first.size(), 2u);  // 300 x 200 is two tiles wide, one high
  // The capture reads the selected display's place on the X screen.
  auto calls = f.capturer->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().region, (Rect{640, 0, 300, 200}));
  uint64_t width = 0, height = 0;
  f.track->getFrameSize(width, height);
  EXPECT_EQ(width, 300u);
  EXPECT_EQ(height, 200u);
  // Frames keep being captured, but an unchanged screen sends no further tiles.
  ASSERT_TRUE(eventually([&] { return f.capturer->calls().size() >= 4; }));
  EXPECT_EQ(f.delegate->batchCount(), 1u);
  // A change in the right half sends that tile alone.
  f.capturer->setColorAt([](int x, int) {
    return std::array<uint8_t, 4>{uint8_t(x > 900 ? 255 : 128), 128, 128, 255};
  });
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 2; }));
  auto second = f.delegate->batchesNow()[1];
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].gridX, 1);
  // Switching the screen sends every tile again.
  f.track->switchScreen(9, 300, 200, 30);
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 3; }));
  EXPECT_EQ(f.delegate->batchesNow()[2].size(), 2u);
}

// The screen is read again while the last frame's tiles are still on their way out, and that frame's change
// follows them.
TEST(MediaStandInTest, TheNextFrameIsReadWhileTheLastOneIsSent) {
  std::atomic<int> captures{0};
  StandInFixture f;
  f.capturer->setColorAt([&](int x, int) {
    return std::array<uint8_t, 4>{uint8_t(captures >= 2 && x > 900 ? 255 : 128), 128, 128, 255};
  });
  f.capturer->setDuringCapture([&](const std::vector<uint32_t>&) { ++captures; });
  f.delegate->hold(true);
  f.track->switchScreen(9, 300, 200, 100);
  f.track->setStreamingMode(1);
  f.track->start();
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 1; }));
  ASSERT_TRUE(eventually([&] { return captures >= 2; })) << "no read while the first frame went out";
  EXPECT_EQ(f.delegate->batchCount(), 1u);
  f.delegate->hold(false);
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 2; }));
  const auto batches = f.delegate->batchesNow();
  EXPECT_EQ(batches[0].size(), 2u);
  ASSERT_EQ(batches[1].size(), 1u);
  EXPECT_EQ(batches[1][0].gridX, 1);
}

TEST(MediaStandInTest, ExcludedWindowsReachEveryLaterCaptureAndPauseStopsCapturing) {
  StandInFixture f;
  f.track->switchScreen(7, 640, 480, 60);
  f.track->setStreamingMode(1);
  f.track->start();
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 1; }));
  f.track->excludeWindow(0x400001);
  f.track->excludeWindow(0x400001);
  ASSERT_TRUE(eventually([&] {
    auto calls = f.capturer->calls();
    return calls.back().excludedWindows == std::vector<uint32_t>{0x400001};
  }));
  f.track->pause();
  auto before = f.capturer->calls().size();
  // The capture thread runs on its own frame timing, not on the test's clock: only time shows it stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LE(f.capturer->calls().size(), before + 1);
}

// The owner of a window leaves it out, then shows it; a capture already under way when the window was left
// out may have read it on the screen, and such a frame never goes out.
TEST(MediaStandInTest, AFrameReadWhileAWindowWasLeftOutIsNotSent) {
  constexpr uint32_t kCurtain = 0x400001;
  // Before the fixture: its capture thread uses them until the fixture goes.
  std::atomic<bool> leftOut{false};
  std::atomic<bool> curtainInThisRead{false};
  std::atomic<int> captures{0};
  StandInFixture f;
  f.capturer->setColorAt([&](int, int) {
    return curtainInThisRead ? std::array<uint8_t, 4>{255, 0, 0, 255}
                             : std::array<uint8_t, 4>{128, 128, 128, 255};
  });
  f.capturer->setDuringCapture([&](const std::vector<uint32_t>& excluded) {
    // The second capture is the one the window's owner lands in: left out, then shown at once.
    if (++captures == 2) {
      f.track->excludeWindow(kCurtain);
      leftOut = true;
    }
    curtainInThisRead = leftOut && std::find(excluded.begin(), excluded.end(), kCurtain) == excluded.end();
  });
  f.track->switchScreen(9, 300, 200, 60);
  f.track->setStreamingMode(1);
  f.track->start();
  ASSERT_TRUE(eventually([&] {
    auto calls = f.capturer->calls();
    return calls.size() >= 4 && calls.back().excludedWindows == std::vector<uint32_t>{kCurtain};
  }));
  f.track->pause();
  // Left out, the window never changes the picture: the first frame is all that was sent.
  EXPECT_EQ(f.delegate->batchCount(), 1u);
}

// A batch that did not go out leaves the receiver's picture short of it: the next frame gives every tile, also
// of a screen that has not changed since.
TEST(MediaStandInTest, ABatchThatDidNotGoOutIsFollowedByEveryTile) {
  StandInFixture f;
  f.track->switchScreen(9, 300, 200, 30);
  f.track->setStreamingMode(1);
  f.track->start();
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 1; }));
  f.delegate->refuse(1);
  f.capturer->setColorAt([](int x, int) {
    return std::array<uint8_t, 4>{uint8_t(x > 900 ? 255 : 128), 128, 128, 255};
  });
  ASSERT_TRUE(eventually([&] { return f.delegate->batchCount() >= 3; }));
  const auto batches = f.delegate->batchesNow();
  EXPECT_EQ(batches[1].size(), 1u);  // the change alone, refused
  EXPECT_EQ(batches[2].size(), 2u);  // then the whole screen again
}

TEST(MediaStandInTest, CaptureFailureIsReportedOncePerRunOfFailures) {
  StandInFixture f;
  f.capturer->setFailure("shared memory refused");
  f.track->switchScreen(7, 640, 480, 100);
  f.track->setStreamingMode(1);
  f.track->start();
  ASSERT_TRUE(eventually([&] { return f.capturer->calls().size() >= 5; }));
  auto failures = f.delegate->failuresNow();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "1 Screen capture failed: shared memory refused");
}

TEST(MediaStandInTest, PicturesSentInTilesModeBecomeTilesAndRepeatsSendNothing) {
  StandInFixture f;
  auto picture = std::make_shared<std::vector<uint8_t>>(1024 * 768 * 4, 0);
  f.track->sendARGBFrame(picture, 1024, 768);  // WebRTC mode: no media
  EXPECT_EQ(f.delegate->batchCount(), 0u);
  f.track->setStreamingMode(1);
  f.track->sendARGBFrame(picture, 1024, 768);
  f.track->sendARGBFrame(picture, 1024, 768);
  f.track->sendARGBFrame(picture, 1000, 768);  // size does not match the bytes: dropped
  auto batches = f.delegate->batchesNow();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].size(), 12u);  // 4 x 3 tiles
  uint64_t width = 0, height = 0;
  f.track->getFrameSize(width, height);
  EXPECT_EQ(width, 1024u);
  EXPECT_EQ(height, 768u);
}

TEST(MediaStandInTest, SignallingStates) {
  struct Case {
    const char* name;
    std::vector<std::string> inbound;  // after the offer
    int advanceSeconds;
    std::vector<int> states;
    std::vector<bool> answers;
  };
  const std::vector<Case> cases = {
      {"answer connects", {R"({"type":"answer","sdp":"x"})"}, 60, {1, 2}, {true}},
      {"no answer times out", {}, 30, {1, 6}, {}},
      {"not yet timed out", {}, 29, {1}, {}},
      {"candidates and junk keep waiting",
       {R"({"type":"candidate","candidate":"c"})", "not json", "[1]", R"({"type":7})", R"({"type":"bye"})"},
       29,
       {1},
       {true, false, false, false, false}},
      {"answer after time-out is refused", {}, 30, {1, 6}, {}},
  };
  for (const auto& c : cases) {
    StandInFixture f(30);
    f.track->start();  // WebRTC mode by default
    auto messages = f.delegate->messagesNow();
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0].rfind("message {\"type\":\"offer\"", 0), 0u) << messages[0];
    std::vector<bool> answers;
    for (const auto& text : c.inbound)
      answers.push_back(f.service->handleChannelMessage(text));
    f.scheduler->advance(std::chrono::seconds(c.advanceSeconds));
    EXPECT_EQ(f.delegate->statesNow(), c.states) << c.name;
    EXPECT_EQ(answers, c.answers) << c.name;
    if (std::string(c.name) == "answer after time-out is refused") {
      EXPECT_FALSE(f.service->handleChannelMessage(R"({"type":"answer"})"));
    }
    // A second start while waiting or connected sends no second offer; after a time-out it offers again.
    f.track->start();
    const bool timedOut = !c.states.empty() && c.states.back() == 6;
    EXPECT_EQ(f.delegate->messagesNow().size(), timedOut ? 2u : 1u) << c.name;
  }
}

TEST(MediaStandInTest, InjectedStatesAndFailuresReachTheDelegate) {
  StandInFixture f;
  auto standIn = f.framework.lastService();
  ASSERT_EQ(standIn, f.service);
  standIn->injectRtcState(7);
  standIn->injectFailure(3, "gone");
  EXPECT_EQ(f.delegate->statesNow(), std::vector<int>{7});
  EXPECT_EQ(f.delegate->failuresNow(), std::vector<std::string>{"3 gone"});
}

TEST(MediaStandInTest, TrackReleasedInsideItsOwnCallbackEndsCleanly) {
  struct Dropping final : MediaFrameworkDelegate {
    std::shared_ptr<ScreenTrack> track;
    std::atomic<int> batches{0};
    bool sendChannelMessage(const std::string&, const std::string&) override { return true; }
    bool sendTiles(std::vector<TileBox>) override {
      track.reset();
      ++batches;
      return true;
    }
    void onLogMessage(int, const std::string&) override {}
    void onRtcStateChanged(int) override {}
    void onFailure(int, const std::string&) override {}
  };
  auto delegate = std::make_shared<Dropping>();
  MediaStandIn framework{MediaStandIn::Parts{std::make_shared<FakeScreenCapturer>(),
                                             std::make_shared<FakeDisplayList>(std::vector<DisplayInfo>{
                                                 FakeDisplayList::display(1, Rect{0, 0, 64, 64}, true)}),
                                             nullptr, 256}};
  auto service = framework.createService(MediaConfiguration::defaultConfiguration(), delegate);
  delegate->track = service->createScreenTrack(ScreenTrackOptions::defaultOptions());
  auto track = delegate->track;
  track->switchScreen(1, 64, 64, 30);
  track->setStreamingMode(1);
  track->start();
  track.reset();
  ASSERT_TRUE(eventually([&] { return delegate->batches.load() == 1; }));
}

}  // namespace
}  // namespace platform
