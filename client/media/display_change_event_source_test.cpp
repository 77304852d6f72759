#include "client/media/display_change_event_source.h"

#include <gtest/gtest.h>

#include <any>
#include <mutex>

#include "base/manual_main_queue.h"
#include "client/media/events/streaming_events.h"
#include "platform/x11/fake_display_configuration_monitor.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::DisplayMode;
using platform::Rect;
using Fake = platform::FakeDisplayConfigurationMonitor;

// What reached the streaming loop, as short texts: "selected 1", "added 2 1280x1024", "removed 2",
// "resolution 2 1024x768", "shape 2 1000x1024".
class RecordingDispatch final : public EventDispatchService {
 public:
  void sendUserEvent(std::type_index, std::any) override {}
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendUserEventAsync(std::type_index type, std::any event, Completion) override {
    if (type == typeid(StreamingUserEvent)) {
      auto& selected =
          std::get<StreamingUserEvent::ScreenSelected>(std::any_cast<StreamingUserEvent&>(event).value);
      add("selected " + std::to_string(selected.displayNumber));
    }
  }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    if (type != typeid(StreamingExternalEvent))
      return;
    auto size = [](const StreamingDisplay& d) {
      return std::to_string(d.id) + " " + std::to_string(int(d.resolution.width)) + "x" +
             std::to_string(int(d.resolution.height));
    };
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, StreamingExternalEvent::DisplayAdded>) {
            add("added " + size(value.display));
            lastDisplay = value.display;
          } else if constexpr (std::is_same_v<T, StreamingExternalEvent::DisplayRemoved>) {
            add("removed " + std::to_string(value.displayID));
          } else if constexpr (std::is_same_v<T, StreamingExternalEvent::ResolutionChanged>) {
            add("resolution " + size(value.display));
          } else if constexpr (std::is_same_v<T, StreamingExternalEvent::FrameShapeChanged>) {
            add("shape " + size(value.display));
          }
        },
        std::any_cast<StreamingExternalEvent&>(event).value);
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(events_, {});
  }
  std::optional<StreamingDisplay> lastDisplay;

 private:
  void add(std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    events_.push_back(std::move(text));
  }
  std::mutex lock_;
  std::vector<std::string> events_;
};

struct SourceFixture {
  std::shared_ptr<Fake> monitor = std::make_shared<Fake>(std::vector<platform::DisplayState>{
      Fake::display(1, Rect{0, 0, 1920, 1080}, DisplayMode{1920, 1080, 60}, true),
      Fake::display(2, Rect{1920, 0, 1280, 1024}, DisplayMode{1280, 1024, 60})});
  std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>();
  std::shared_ptr<RecordingDispatch> dispatch = std::make_shared<RecordingDispatch>();
  std::shared_ptr<DisplayChangeEventSource> source;

  SourceFixture() {
    source = DisplayChangeEventSource::make({monitor, mainQueue});
    source->setEventDispatcher(dispatch);
    source->start();
    mainQueue->advance(500ms);
    dispatch->take();
  }
  void setMode(uint32_t id, DisplayMode mode) {
    auto displays = monitor->snapshot();
    for (auto& d : displays) {
      if (d.info.id == id) {
        d.mode = mode;
        d.info.frame.width = mode.width;
        d.info.frame.height = mode.height;
      }
    }
    monitor->setDisplays(displays);
  }
  // A notification from the monitor's thread, handled on the main queue.
  void notify(uint32_t id, uint32_t flags) {
    monitor->notify(id, flags);
    mainQueue->runPending();
  }
};

TEST(DisplayChangeEventSourceTest, StartAnnouncesTheMainDisplayAndEveryDisplayWithAModeHalfASecondLater) {
  auto monitor = std::make_shared<Fake>(std::vector<platform::DisplayState>{
      Fake::display(1, Rect{0, 0, 1920, 1080}, DisplayMode{1920, 1080, 60}),
      Fake::display(2, Rect{1920, 0, 1280, 1024}, DisplayMode{1280, 1024, 60}, true)});
  auto noMode = Fake::display(3, Rect{0, 1080, 640, 480}, DisplayMode{});
  noMode.mode.reset();
  auto displays = monitor->snapshot();
  displays.push_back(noMode);
  monitor->setDisplays(displays);
  auto mainQueue = std::make_shared<ManualMainQueue>();
  auto dispatch = std::make_shared<RecordingDispatch>();
  auto source = DisplayChangeEventSource::make({monitor, mainQueue});
  source->setEventDispatcher(dispatch);
  source->start();
  EXPECT_EQ(monitor->starts(), 1);
  mainQueue->advance(499ms);
  EXPECT_TRUE(dispatch->take().empty());
  mainQueue->advance(1ms);
  EXPECT_EQ(dispatch->take(),
            (std::vector<std::string>{"selected 2", "added 1 1920x1080", "added 2 1280x1024"}));
  ASSERT_TRUE(dispatch->lastDisplay);
  EXPECT_EQ(dispatch->lastDisplay->physicalID, std::optional<std::string>("monitor:FAKE-2"));
  EXPECT_EQ(dispatch->lastDisplay->frame, (StreamingDisplay::Rect{1920, 0, 1280, 1024}));
}

TEST(DisplayChangeEventSourceTest, DebounceTable) {
  using Step = std::function<void(SourceFixture&)>;
  struct Case {
    const char* name;
    std::vector<std::pair<std::chrono::milliseconds, Step>> steps;                       // wait, then act
    std::vector<std::pair<std::chrono::milliseconds, std::vector<std::string>>> expect;  // after waiting
  };
  auto mode = [](uint32_t id, int w, int h, double hz) {
    return [=](SourceFixture& f) {
      f.setMode(id, DisplayMode{w, h, hz});
      f.notify(id, platform::kDisplaySetMode);
    };
  };
  auto flags = [](uint32_t id, uint32_t bits) { return [=](SourceFixture& f) { f.notify(id, bits); }; };
  const std::vector<Case> cases = {
      {"a burst gives one event 0.5 s after its last real change",
       {{0ms, mode(2, 1024, 768, 60)},
        {200ms, mode(2, 800, 600, 60)},
        {200ms, mode(2, 800, 600, 60)}},  // repeats the stored mode: schedules nothing
       {{299ms, {}}, {1ms, {"resolution 2 800x600"}}, {2000ms, {}}}},
      {"two displays give one event each",
       {{0ms, mode(1, 1280, 720, 60)}, {100ms, mode(2, 1024, 768, 60)}, {100ms, mode(1, 1024, 768, 60)}},
       {{399ms, {}}, {1ms, {"resolution 2 1024x768"}}, {100ms, {"resolution 1 1024x768"}}, {2000ms, {}}}},
      {"a refresh change and a resolution change are two pairs",
       {{0ms, mode(2, 1280, 1024, 75)}, {100ms, mode(2, 1024, 768, 75)}},
       {{400ms, {"resolution 2 1024x768"}}, {100ms, {"resolution 2 1024x768"}}}},
      {"removed and added again within 0.5 s gives both in timer order",
       {{0ms, flags(2, platform::kDisplayRemove)}, {300ms, flags(2, platform::kDisplayAdd)}},
       {{200ms, {"removed 2"}}, {300ms, {"added 2 1280x1024"}}}},
      {"a new primary is selected", {{0ms, flags(2, platform::kDisplaySetMain)}}, {{500ms, {"selected 2"}}}},
      {"begin configuration schedules nothing",
       {{0ms, flags(2, platform::kDisplayBeginConfiguration)}},
       {{2000ms, {}}}},
      {"moved, enabled and mirrored alone schedule nothing",
       {{0ms, flags(2, platform::kDisplayMoved | platform::kDisplayEnabled | platform::kDisplayMirror)}},
       {{2000ms, {}}}},
      {"a desktop shape change alone is delivered",
       {{0ms, flags(2, platform::kDisplayDesktopShapeChanged)}},
       {{500ms, {"shape 2 1280x1024"}}}},
      {"a removed display's other events are dropped, its removal is not",
       {{0ms,
         [](SourceFixture& f) {
           f.notify(2, platform::kDisplayDesktopShapeChanged);
           f.monitor->setDisplays({f.monitor->snapshot()[0]});
           f.notify(2, platform::kDisplayRemove);
         }}},
       {{500ms, {"removed 2"}}}},
  };
  for (const auto& c : cases) {
    SourceFixture f;
    for (const auto& [wait, act] : c.steps) {
      f.mainQueue->advance(wait);
      act(f);
    }
    for (const auto& [wait, events] : c.expect) {
      f.mainQueue->advance(wait);
      EXPECT_EQ(f.dispatch->take(), events) << c.name;
    }
  }
}

TEST(DisplayChangeEventSourceTest, AModeChangeForADisplayWithoutAStoredModeOnlyStoresIt) {
  SourceFixture f;
  auto displays = f.monitor->snapshot();
  displays.push_back(Fake::display(5, Rect{0, 1080, 800, 600}, DisplayMode{800, 600, 60}));
  f.monitor->setDisplays(displays);
  f.notify(5, platform::kDisplaySetMode);
  f.mainQueue->advance(1s);
  EXPECT_TRUE(f.dispatch->take().empty());
  f.setMode(5, DisplayMode{640, 480, 60});
  f.notify(5, platform::kDisplaySetMode);
  f.mainQueue->advance(1s);
  EXPECT_EQ(f.dispatch->take(), std::vector<std::string>{"resolution 5 640x480"});
}

TEST(DisplayChangeEventSourceTest, WithoutADispatcherTheEventIsLostWithAnError) {
  test::LogCapture log;
  SourceFixture f;
  f.source->setEventDispatcher({});
  f.notify(2, platform::kDisplaySetMain);
  f.mainQueue->advance(500ms);
  EXPECT_TRUE(log.waitFor(DisplayChangeEventSource::kRouterComponent, "Failed to get event dispatcher"));
  f.source->setEventDispatcher(f.dispatch);
  f.mainQueue->advance(1s);
  EXPECT_TRUE(f.dispatch->take().empty());
}

TEST(DisplayChangeEventSourceTest, LogLinesNameTheFlags) {
  EXPECT_EQ(displayChangeFlagNames(0x1 | 0x8 | 0x1000 | 0x4000),
            "beginConfigurationFlag, setModeFlag, desktopShapeChangedFlag");
  EXPECT_EQ(displayChangeFlagNames(0), "");
  test::LogCapture log;
  SourceFixture f;
  f.notify(2, platform::kDisplayBeginConfiguration);
  EXPECT_TRUE(log.waitFor(DisplayChangeEventSource::kComponent,
                          "handleDisplayChange 2: rawValue=1 beginConfigurationFlag"));
  EXPECT_TRUE(
      log.waitFor(DisplayChangeEventSource::kComponent, "No meaningful change detected for display 2"));
}

}  // namespace
}  // namespace orvanta
