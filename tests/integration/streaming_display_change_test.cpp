// The streaming loop as the display-change events drive it: a mode change of the shared display on Xorg with
// the dummy driver, and a new primary display announced by a fake source.

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/framework/observe/published.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/service_base.h"
#include "client/media/display_change_event_source.h"
#include "client/media/streaming/streaming_controller.h"
#include "client/transport/channels/room_settings_channel.h"
#include "platform/x11/display_configuration.h"
#include "platform/x11/fake_display_configuration_monitor.h"
#include "tests/integration/media_test_support.h"
#include "tests/integration/x11_test_support.h"
#include "tests/integration/xorg_dummy_server.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using test::XorgDummyServer;

// Hands the display-change events to the streaming loop, as the controller service does.
class ToTheLoop final : public ServiceBase, public EventDispatchService {
 public:
  explicit ToTheLoop(std::shared_ptr<StreamingController> loop) : loop_(std::move(loop)) {}
  void sendUserEvent(std::type_index type, std::any event) override { sendUserEventAsync(type, event, {}); }
  void sendExternalEvent(std::type_index type, std::any event) override {
    sendExternalEventAsync(type, event, {});
  }
  void sendUserEventAsync(std::type_index type, std::any event, Completion) override {
    if (type == typeid(StreamingUserEvent))
      loop_->dispatchEvent(std::any_cast<StreamingUserEvent>(std::move(event)));
  }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    if (type == typeid(StreamingExternalEvent))
      loop_->dispatchEvent(std::any_cast<StreamingExternalEvent>(std::move(event)));
  }

 private:
  std::shared_ptr<StreamingController> loop_;
};

class RecordingMedia final : public ServiceBase, public MediaService {
 public:
  void restart() override { add("restart"); }
  void switchScreen(uint32_t id) override { add("switchScreen " + std::to_string(id)); }
  void setOutputFormat(double width, double height) override {
    add("outputFormat " + std::to_string(int(width)) + "x" + std::to_string(int(height)));
  }
  StreamState streamState() const override { return StreamState::active; }

  struct Call {
    std::string text;
    Clock::time_point at;
  };
  void add(std::string text) {
    std::lock_guard guard(lock_);
    calls_.push_back({std::move(text), Clock::now()});
  }
  std::vector<Call> calls() {
    std::lock_guard guard(lock_);
    return calls_;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> result;
    for (const auto& call : calls())
      result.push_back(call.text);
    return result;
  }
  void clear() {
    std::lock_guard guard(lock_);
    calls_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<Call> calls_;
};

TransportModel connectedSocket() {
  TransportModel transport;
  transport.type = TransportModel::StreamingTransportType::socket;
  transport.socketState = platform::socketio::SocketIoStatus::connected;
  return transport;
}

// The streaming loop with the technician's side recorded (the shared screen's geometry as "dynamicStream"
// carries it), in a started session with a connected socket.
struct Fixture {
  std::shared_ptr<RecordingMedia> calls = std::make_shared<RecordingMedia>();
  Published<TransportModel> transports{connectedSocket()};
  std::mutex lock;
  std::vector<std::pair<std::string, uint32_t>> stored;
  std::shared_ptr<StreamingController> loop;
  std::shared_ptr<ToTheLoop> dispatch;

  explicit Fixture(std::shared_ptr<Scheduler> scheduler) {
    StreamingController::Links links;
    links.media = calls;
    links.transportModel = [this] { return std::optional<TransportModel>(transports.get()); };
    links.transportModels = [this] { return transports.publisher(); };
    links.sessionModel = [] {
      SessionModel session;
      session.sessionID = "session-7";
      session.state = SessionModel::SessionState::started();
      return std::optional<SessionModel>(session);
    };
    links.sendTiles = [this](uint32_t id) { calls->add("tiles " + std::to_string(id)); };
    links.sendDynamicStream = [this] {
      const auto info = RoomSettingsChannel::screenInfo();
      calls->add("dynamicStream " + std::to_string(info["res"]["width"].get<int>()) + "x" +
                 std::to_string(info["res"]["height"].get<int>()));
    };
    links.sendRoomSettings = [this] { calls->add("room settings"); };
    links.sendHostBandwidth = [] {};
    links.storeSelectedScreen = [this](const std::string& session, uint32_t display) {
      std::lock_guard guard(lock);
      stored.emplace_back(session, display);
    };
    loop = makeController<StreamingController>(StreamingController::Options{
        .services = {},
        .links = std::move(links),
        .sleepInhibitor = nullptr,
        .scheduler = std::move(scheduler),
        .rootRun = false,
        .publishSharedDisplay = true,
    });
    loop->start();
    dispatch = std::make_shared<ToTheLoop>(loop);
  }
  ~Fixture() { loop->stop(); }

  std::vector<std::pair<std::string, uint32_t>> storedChoices() {
    std::lock_guard guard(lock);
    return stored;
  }
};

TEST(StreamingDisplayChangeTest, AModeChangeOfTheSharedDisplayResizesTheStreamAndTellsTheTechnician) {
  XorgDummyServer server;
  std::string error;
  ASSERT_TRUE(server.start(error, "orvanta-xorg-streaming")) << error;
  {
    Fixture fixture(Scheduler::system());
    auto mainQueue = std::make_shared<test::ThreadMainQueue>();
    std::shared_ptr<DisplayChangeEventSource> source;
    mainQueue->post([&] {
      source = DisplayChangeEventSource::make({platform::makeX11DisplayConfigurationMonitor(), mainQueue});
      source->setEventDispatcher(fixture.dispatch);
      source->start();
    });
    // The start-up announcement selects the main display; then the stream starts.
    ASSERT_TRUE(test::eventually([&] { return fixture.storedChoices().size() == 1; }));
    const uint32_t shared = fixture.loop->model().currentDisplayID;
    EXPECT_NE(shared, 0u);
    EXPECT_EQ(fixture.storedChoices()[0], (std::pair<std::string, uint32_t>{"session-7", shared}));
    fixture.loop->dispatchEvent(StreamingExternalEvent{StreamingExternalEvent::Start{true}});
    ASSERT_TRUE(test::eventually([&] {
      return fixture.loop->model().state.kind == StreamingModel::StreamingState::Kind::active &&
             fixture.loop->model().displays.size() == 1;
    }));
    std::this_thread::sleep_for(2500ms);  // the start-up's room settings
    fixture.calls->clear();

    auto result = test::runCommand({"xrandr", "--output", "DUMMY0", "--mode", "1280x1024"});
    ASSERT_TRUE(result.exited && result.status == 0) << result.output;
    ASSERT_TRUE(test::eventually([&] { return fixture.calls->calls().size() >= 5; }));
    auto calls = fixture.calls->calls();
    EXPECT_EQ(fixture.calls->texts(),
              (std::vector<std::string>{"dynamicStream 1280x1024", "tiles " + std::to_string(shared),
                                        "outputFormat 1280x1024", "restart", "room settings"}));
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_GE(calls[4].at - calls[0].at, 1900ms);
    EXPECT_EQ(fixture.loop->model().displays.at(0).resolution.width, 1280);

    mainQueue->post([&] { source.reset(); });
    mainQueue->sync();
  }
  test::releaseScreenPlatform();
  server.stop();
}

TEST(StreamingDisplayChangeTest, ANewPrimaryDisplayBecomesTheSharedOneAndIsStoredForTheSession) {
  using platform::FakeDisplayConfigurationMonitor;
  auto monitor = std::make_shared<FakeDisplayConfigurationMonitor>(std::vector<platform::DisplayState>{
      FakeDisplayConfigurationMonitor::display(1, {0, 0, 1920, 1080}, {1920, 1080, 60}, true),
      FakeDisplayConfigurationMonitor::display(2, {1920, 0, 1280, 1024}, {1280, 1024, 60}, false)});
  Fixture fixture(Scheduler::system());
  auto mainQueue = std::make_shared<test::ThreadMainQueue>();
  std::shared_ptr<DisplayChangeEventSource> source;
  mainQueue->post([&] {
    source = DisplayChangeEventSource::make({monitor, mainQueue});
    source->setEventDispatcher(fixture.dispatch);
    source->start();
  });
  ASSERT_TRUE(test::eventually([&] { return fixture.loop->model().displays.size() == 2; }));
  EXPECT_EQ(fixture.loop->model().currentDisplayID, 1u);

  monitor->setDisplays(
      {FakeDisplayConfigurationMonitor::display(1, {0, 0, 1920, 1080}, {1920, 1080, 60}, false),
       FakeDisplayConfigurationMonitor::display(2, {1920, 0, 1280, 1024}, {1280, 1024, 60}, true)});
  mainQueue->post([&] { monitor->notify(2, platform::kDisplaySetMain); });
  ASSERT_TRUE(test::eventually([&] { return fixture.loop->model().currentDisplayID == 2u; }));
  EXPECT_TRUE(test::eventually([&] { return fixture.storedChoices().size() == 2; }));
  EXPECT_EQ(fixture.storedChoices().back(), (std::pair<std::string, uint32_t>{"session-7", 2u}));
  EXPECT_TRUE(test::eventually([&] {
    const auto texts = fixture.calls->texts();
    return std::find(texts.begin(), texts.end(), "switchScreen 2") != texts.end();
  }));

  mainQueue->post([&] { source.reset(); });
  mainQueue->sync();
}

}  // namespace
}  // namespace orvanta
