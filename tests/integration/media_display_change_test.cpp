#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/main_queue.h"
#include "base/thread_dispatch_queue.h"
#include "client/media/display_change_event_source.h"
#include "client/media/events/streaming_events.h"
#include "platform/x11/display_configuration.h"
#include "tests/integration/media_test_support.h"
#include "tests/integration/x11_test_support.h"
#include "tests/integration/xorg_dummy_server.h"
#include "tests/support/eventually.h"

// The display-change events against a real X server that changes modes: Xorg with the dummy video driver.
namespace orvanta {
namespace {

using Clock = std::chrono::steady_clock;

using test::XorgDummyServer;

// The X11 monitor with the time of every notification it hands on.
class TimedMonitor final : public platform::DisplayConfigurationMonitor {
 public:
  TimedMonitor() : inner_(platform::makeX11DisplayConfigurationMonitor()) {}
  std::vector<platform::DisplayState> snapshot() override { return inner_->snapshot(); }
  void start(Callback callback) override {
    inner_->start([this, callback](const platform::DisplayChange& change) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        times_.push_back(Clock::now());
      }
      callback(change);
    });
  }
  void stop() override { inner_->stop(); }
  std::vector<Clock::time_point> times() {
    std::lock_guard<std::mutex> guard(lock_);
    return times_;
  }

 private:
  std::unique_ptr<platform::DisplayConfigurationMonitor> inner_;
  std::mutex lock_;
  std::vector<Clock::time_point> times_;
};

class RecordingDispatch final : public EventDispatchService {
 public:
  struct Sent {
    std::string text;
    Clock::time_point at;
  };
  void sendUserEvent(std::type_index, std::any) override {}
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendUserEventAsync(std::type_index type, std::any event, Completion) override {
    if (type == typeid(StreamingUserEvent)) {
      auto& value = std::any_cast<StreamingUserEvent&>(event).value;
      add("selected " + std::to_string(std::get<StreamingUserEvent::ScreenSelected>(value).displayNumber));
    }
  }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    if (type != typeid(StreamingExternalEvent))
      return;
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          auto size = [](const StreamingDisplay& d) {
            return std::to_string(int(d.resolution.width)) + "x" + std::to_string(int(d.resolution.height));
          };
          if constexpr (std::is_same_v<T, StreamingExternalEvent::DisplayAdded>)
            add("added " + size(value.display));
          else if constexpr (std::is_same_v<T, StreamingExternalEvent::DisplayRemoved>)
            add("removed");
          else if constexpr (std::is_same_v<T, StreamingExternalEvent::ResolutionChanged>)
            add("resolution " + size(value.display));
          else if constexpr (std::is_same_v<T, StreamingExternalEvent::FrameShapeChanged>)
            add("shape " + size(value.display));
        },
        std::any_cast<StreamingExternalEvent&>(event).value);
  }
  std::vector<Sent> sent() {
    std::lock_guard<std::mutex> guard(lock_);
    return sent_;
  }

 private:
  void add(std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    sent_.push_back({std::move(text), Clock::now()});
  }
  std::mutex lock_;
  std::vector<Sent> sent_;
};

TEST(MediaDisplayChangeTest, AModeChangeGivesOneResolutionEventHalfASecondAfterTheLastNotification) {
  XorgDummyServer server;
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;

  auto monitor = std::make_shared<TimedMonitor>();
  auto mainQueue = std::make_shared<test::ThreadMainQueue>();
  auto dispatch = std::make_shared<RecordingDispatch>();
  std::shared_ptr<DisplayChangeEventSource> source;
  mainQueue->post([&] {
    source = DisplayChangeEventSource::make({monitor, mainQueue});
    source->setEventDispatcher(dispatch);
    source->start();
  });
  // The start-up announcement: the main display and every display with a mode.
  ASSERT_TRUE(test::eventually([&] { return dispatch->sent().size() >= 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  auto startup = dispatch->sent();
  ASSERT_EQ(startup.size(), 2u);
  EXPECT_EQ(startup[0].text.rfind("selected ", 0), 0u);
  EXPECT_EQ(startup[1].text, "added 1920x1080");

  auto result = test::runCommand({"xrandr", "--output", "DUMMY0", "--mode", "1280x1024"});
  ASSERT_TRUE(result.exited && result.status == 0) << result.output;
  ASSERT_TRUE(test::eventually([&] { return dispatch->sent().size() >= 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto sent = dispatch->sent();
  ASSERT_EQ(sent.size(), 3u) << sent.back().text;
  EXPECT_EQ(sent[2].text, "resolution 1280x1024");
  auto notifications = monitor->times();
  ASSERT_FALSE(notifications.empty());
  const auto delay = sent[2].at - notifications.back();
  EXPECT_GE(delay, std::chrono::milliseconds(480));
  EXPECT_LT(delay, std::chrono::milliseconds(1500));

  // The same mode again changes nothing.
  result = test::runCommand({"xrandr", "--output", "DUMMY0", "--mode", "1280x1024"});
  ASSERT_TRUE(result.exited && result.status == 0) << result.output;
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(dispatch->sent().size(), 3u);

  mainQueue->post([&] { source.reset(); });
  mainQueue->sync();
  server.stop();
}

}  // namespace
}  // namespace orvanta
