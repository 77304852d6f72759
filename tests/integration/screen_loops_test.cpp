// The loops of screen sharing and remote control as the technician drives them through the Node peer: remote
// input reaching a window of a private two-monitor X server, the local user (a second master device)
// interrupting it, the privacy curtain shown, blocking and dismissed, and the streaming loop telling the
// technician about the shared display.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/services/service_base.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/input/ovio.h"
#include "client/media/remote_control/privacy_curtain_attachment.h"
#include "client/media/remote_control/qt/privacy_curtain_window_qt.h"
#include "client/media/remote_control/remote_control_controller.h"
#include "client/media/streaming/streaming_controller.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "platform/input/input_injector.h"
#include "platform/input/input_monitor.h"
#include "platform/input/physical_input_grab.h"
#include "platform/socketio/socket_io_client.h"
#include "platform/x11/display_list.h"
#include "tests/integration/input_test_support.h"
#include "tests/peer/session_peer.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/keysym.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::socketio::Json;
using State = RemoteControlModel::RemoteControlState;

// Waits for a condition while the test thread plays the main thread (curtain windows, hot keys).
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeout.count())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void pumpFor(std::chrono::milliseconds duration) {
  pumpUntil([] { return false; }, duration);
}

template <typename M>
class Source final : public ProvidesData<M> {
 public:
  M data() const override { return model_.get(); }
  Publisher<M> dataPublisher() const override { return model_.publisher(); }
  void set(M model) { model_.set(std::move(model)); }

 private:
  Published<M> model_;
};

// The models as the registry offers them: the session, the transport and the streaming displays from the test,
// the remote-control model from the real loop once it exists.
class Models final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
  std::shared_ptr<Source<TransportModel>> transport = std::make_shared<Source<TransportModel>>();
  std::shared_ptr<Source<StreamingModel>> streaming = std::make_shared<Source<StreamingModel>>();

  void setRemoteControl(std::weak_ptr<ProvidesData<RemoteControlModel>> loop) {
    std::lock_guard guard(lock_);
    remote_ = std::move(loop);
  }
  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(TransportModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<TransportModel>>(transport));
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(RemoteControlModel)) {
      std::lock_guard guard(lock_);
      if (auto loop = remote_.lock())
        return AnyDataProvider(std::move(loop));
    }
    return std::nullopt;
  }

 private:
  std::mutex lock_;
  std::weak_ptr<ProvidesData<RemoteControlModel>> remote_;
};

class Connected final : public SocketServiceDelegate {
 public:
  void socketConnectionFailed(SocketDisconnectReason, bool) override {}
  void socketDisconnected(SocketDisconnectReason) override {}
  void socketTerminationStarted() override {}
  void socketTerminated() override {}
  void socketStateChanged(platform::socketio::SocketIoStatus status) override {
    if (status == platform::socketio::SocketIoStatus::connected)
      connected = true;
  }
  std::atomic<bool> connected{false};
};

class ScreenLoopsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test::XvfbServer();
    setupError_ = new std::string(test::startTwoMonitorServer(*server_));
    if (!setupError_->empty())
      return;
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "orvanta_screen_loops_integration_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QGuiApplication(argc, argv);
    peer_ = new test::SessionPeer();
    if (!peer_->start())
      *setupError_ = "the Node peer did not start";
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete application_;
    test::releaseScreenPlatform();  // its X connections go before their server
    server_->stop();
    delete server_;
    delete setupError_;
  }

  void SetUp() override {
    if (!setupError_->empty())
      GTEST_FAIL() << *setupError_;
    OVIO::install(nullptr);  // the X server's injector and display list
    nsp_ = std::string("/s-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    monitors_ = platform::makeX11DisplayList()->displays();
    ASSERT_EQ(monitors_.size(), 2u);

    TheSocketService::Dependencies deps;
    deps.makeClient = [](platform::socketio::SocketIoOptions options) {
      return platform::socketio::SocketIoClient::create(std::move(options));
    };
    auto socketQueue = socketQueue_;
    deps.socketQueue = [socketQueue](std::function<void()> task) { socketQueue->async(std::move(task)); };
    auto mainQueue = mainQueue_;
    deps.mainQueue = [mainQueue](std::function<void()> task) { mainQueue->async(std::move(task)); };
    deps.scheduler = Scheduler::system();
    deps.nowMilliseconds = [] { return int64_t{1765000000000}; };
    deps.newConnectionId = [] { return std::string("WS-screen"); };
    service_ = std::make_shared<TheSocketService>(std::move(deps));
    service_->setDelegate(connected_);

    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(service_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    registry_ = TheServices::create(factories);

    StreamingModel streaming;
    for (const auto& monitor : monitors_) {
      StreamingDisplay display;
      display.id = monitor.id;
      display.physicalID = monitor.name;
      display.frame = {double(monitor.frame.x), double(monitor.frame.y), double(monitor.frame.width),
                       double(monitor.frame.height)};
      display.resolution = {double(monitor.frame.width), double(monitor.frame.height)};
      streaming.displays.push_back(display);
    }
    streaming.currentDisplayID = monitors_[0].id;
    models_->streaming->set(streaming);
    TransportModel transport;
    transport.socketState = platform::socketio::SocketIoStatus::connected;
    models_->transport->set(transport);
  }

  void TearDown() override {
    curtain_.reset();
    if (remote_)
      remote_->stop();
    if (streaming_)
      streaming_->stop();
    if (service_)
      service_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
    OVIO::install(nullptr);
  }

  // Joins the session (interrupt policy as given) and subscribes every channel.
  void join(RcInterruptPolicy policy) {
    SessionModel session;
    session.sessionID = nsp_.substr(1);
    session.connectionInfo = SessionConnectionInfo{peer_->url(), SessionPlatform::remoteSupport,
                                                   "HOST-TOKEN-screen", "DEVICE-screen"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    data.config.emplace();
    data.config->sessionfeatures.emplace();
    data.config->sessionfeatures->rc_interrupt_state = policy;
    session.sessionData = data;
    session.sessionConfig = SupportConfig{};
    session.state = SessionModel::SessionState::started();
    models_->session->set(session);
    service_->start();
    ASSERT_TRUE(pumpUntil([&] { return connected_->connected.load(); }));
    communication_->subscribeChannels();
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", communication_->channels().size()).size(),
              communication_->channels().size());
  }

  // The remote-control loop as the application makes it, on the X server's local input.
  void makeRemoteControl() {
    const uint32_t left = monitors_[0].id;
    RemoteControlController::Links links;
    links.currentDisplay = [left] { return left; };
    remote_ = makeController<RemoteControlController>(RemoteControlController::Options{
        .services = registry_,
        .links = std::move(links),
        .monitor = std::shared_ptr<platform::InputMonitor>(platform::makeX11InputMonitor()),
        .scheduler = Scheduler::system(),
        .clipboardExecutor = {},
    });
    remote_->start();
    models_->setRemoteControl(remote_);
  }

  void startRemoteControl() {
    remote_->dispatchEventSync(RemoteControlExternalEvent{RemoteControlExternalEvent::Start{}});
    ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }));
  }

  void publish(const std::string& json) { EXPECT_EQ(peer_->emit(nsp_, "pub", Json::parse(json)), 1); }

  void technicianClicks(int x, int y) {
    const std::string at = R"("x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y);
    publish(R"(["rc", {"value": {"ev": "leftmousedown", )" + at + R"(}}, "k"])");
    publish(R"(["rc", {"value": {"ev": "leftmouseup", )" + at + R"(}}, "k"])");
  }

  // The "rcinterrupt" values the peer received on "state", in order, repeats of one value counted once (a key's
  // press and release may both ask before the first answer).
  std::vector<bool> interrupts() {
    std::vector<bool> values;
    for (const auto& entry : peer_->log(nsp_)) {
      if (entry.value("event", "") != "request-set" || entry["args"][0] != "state")
        continue;
      const auto& record = entry["args"][1][0];
      if (!record.is_object() || !record.contains("rcinterrupt"))
        continue;
      const bool value = record["rcinterrupt"].get<bool>();
      if (values.empty() || values.back() != value)
        values.push_back(value);
    }
    return values;
  }

  // The transcript lines sent on "info_log".
  std::vector<std::string> transcript() {
    std::vector<std::string> lines;
    for (const auto& entry : peer_->log(nsp_)) {
      if (entry.value("event", "") != "command" || entry["args"][0] != "info_log")
        continue;
      const std::string text = entry["args"].dump();
      for (const char* line : {"Privacy curtain enabled", "Privacy curtain disabled"})
        if (text.find(line) != std::string::npos)
          lines.push_back(line);
    }
    return lines;
  }

  // Request-sets of the room-settings channel: "dynamicStream" alone, or the full room settings.
  int roomSettingsSets(bool dynamicStream) {
    int count = 0;
    for (const auto& entry : peer_->log(nsp_))
      if (entry.value("event", "") == "request-set" && entry["args"][0] == "roomsettings")
        count += (entry["args"][1][0] == "dynamicStream") == dynamicStream;
    return count;
  }

  static inline test::XvfbServer* server_ = nullptr;
  static inline std::string* setupError_ = nullptr;
  static inline QGuiApplication* application_ = nullptr;
  static inline test::SessionPeer* peer_ = nullptr;
  std::string nsp_;
  std::vector<platform::DisplayInfo> monitors_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<Connected> connected_ = std::make_shared<Connected>();
  std::shared_ptr<Models> models_ = std::make_shared<Models>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<RemoteControlController> remote_;
  std::shared_ptr<StreamingController> streaming_;
  std::shared_ptr<PrivacyCurtainAttachment> curtain_;
};

TEST_F(ScreenLoopsTest, RemoteInputOnlyWhileStartedAndALocalKeyInterruptsForThreeSeconds) {
  test::TestWindow target;
  ASSERT_TRUE(target.ok());
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::interrupt);
  makeRemoteControl();

  target.take();
  technicianClicks(100, 100);
  EXPECT_TRUE(target.takeAtLeast(1, 1500ms).empty());

  startRemoteControl();
  technicianClicks(100, 100);
  EXPECT_EQ(test::describe(target.takeAtLeast(2, 5s)),
            (std::vector<std::string>{"button 1 down 100,100", "button 1 up 100,100"}));

  // The person at the computer types: the technician is told and loses the controls for 3.0 s.
  local.key(XK_a);
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true}; }));
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::interrupted; }));
  target.take();
  technicianClicks(120, 120);
  EXPECT_TRUE(target.takeAtLeast(1, 1000ms).empty());
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true, false}; }, 6s));
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }));

  // Injected input is never the person at the computer.
  auto injector = platform::makeX11InputInjector();
  ASSERT_NE(injector, nullptr);
  injector->key(XK_b, true, platform::InputInjector::KeyMode::key);
  injector->key(XK_b, false, platform::InputInjector::KeyMode::key);
  pumpFor(1000ms);
  EXPECT_EQ(interrupts(), (std::vector<bool>{true, false}));
}

// "notify" tells the technician as "interrupt" does, and remote control resumes after 3.0 s.
TEST_F(ScreenLoopsTest, WithNotifyLocalInputTellsTheTechnician) {
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::notify);
  makeRemoteControl();
  startRemoteControl();
  local.key(XK_a);
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true}; }));
  ASSERT_TRUE(pumpUntil([&] { return interrupts() == std::vector<bool>{true, false}; }, 6s));
  ASSERT_TRUE(pumpUntil([&] { return remote_->model().state == State::started; }));
}

TEST_F(ScreenLoopsTest, WithDoNothingLocalInputSendsNothing) {
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::donothing);
  makeRemoteControl();
  startRemoteControl();
  local.key(XK_a);
  local.click(50, 50);
  pumpFor(1500ms);
  EXPECT_TRUE(interrupts().empty());
  EXPECT_EQ(remote_->model().state, State::started);
}

TEST_F(ScreenLoopsTest, TheCurtainCoversEachMonitorBlocksLocalInputAndEndsWithLocalSuperEscape) {
  test::TestWindow target;
  ASSERT_TRUE(target.ok());
  test::SecondMaster local;
  ASSERT_TRUE(local.ok());
  join(RcInterruptPolicy::interrupt);
  makeRemoteControl();
  startRemoteControl();

  std::vector<PrivacyCurtainRasterWindow*> windows;
  curtain_ = PrivacyCurtainAttachment::attach(
      registry_,
      PrivacyCurtainAttachment::Options{
          .links = {.createWindow =
                        [&](const StreamingDisplay&) {
                          auto window = std::make_unique<PrivacyCurtainWindowQt>(defaultCurtainColors());
                          windows.push_back(window->window());
                          return window;
                        },
                    // The application's controller service is not part of this registry.
                    .logTranscript = {},
                    .dismiss =
                        [remote = std::weak_ptr<RemoteControlController>(remote_)] {
                          if (auto held = remote.lock())
                            held->dispatchEvent(
                                RemoteControlUserEvent{RemoteControlUserEvent::StopPrivacyCurtain{}});
                        },
                    .localized = {}},
          .grab = platform::makeX11PhysicalInputGrab(),
          .mainExecutor = mainThreadExecutor(),
          .hotKeys = nullptr,
          .excludeFromCaptures = true,
      });
  ASSERT_EQ(windows.size(), 2u);

  publish(R"(["privacycurtain", {"value": 1, "s": "tech-1"}, "enabled"])");
  publish(R"(["privacycurtain", {"value": 1, "s": "tech-1"}, "enabled"])");
  ASSERT_TRUE(pumpUntil([&] { return windows[0]->isExposed() && windows[1]->isExposed(); }));
  EXPECT_EQ(windows[1]->geometry(), QRect(1440, 0, 480, 1080));
  ASSERT_TRUE(pumpUntil([&] { return transcript().size() == 1; }));

  // Local clicks stop at the curtain; the technician's still land.
  target.take();
  local.click(200, 200);
  local.sync();
  technicianClicks(300, 300);
  EXPECT_EQ(test::describe(target.takeAtLeast(2, 5s)),
            (std::vector<std::string>{"button 1 down 300,300", "button 1 up 300,300"}));
  // Nor does anything interrupt while the curtain is on.
  EXPECT_TRUE(interrupts().empty());

  // The technician's own Super+Escape does not end the curtain.
  publish(R"(["rc", {"value": {"ev": "keydown", "kc": 91, "k": "Meta"}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "keydown", "kc": 27, "k": "Escape"}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "keyup", "kc": 27, "k": "Escape"}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "keyup", "kc": 91, "k": "Meta"}}, "k"])");
  pumpFor(1500ms);
  EXPECT_EQ(peer_->waitForChannelEvents(nsp_, "request-set", "privacycurtain", 1, 100ms).size(), 0u);
  EXPECT_TRUE(remote_->model().privacyCurtainOn);

  // The person at the computer ends it: the service is told, and its answer hides the curtain.
  local.keyWith(XK_Super_L, XK_Escape);
  auto sets = peer_->waitForChannelEvents(nsp_, "request-set", "privacycurtain", 1);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]["args"][1][0], "enabled");
  EXPECT_EQ(sets[0]["args"][1][1], false);
  publish(R"(["privacycurtain", {"value": 0, "s": "tech-1"}, "enabled"])");
  ASSERT_TRUE(pumpUntil([&] { return !windows[0]->isExposed() && !windows[1]->isExposed(); }));
  ASSERT_TRUE(pumpUntil([&] { return transcript().size() == 2; }));
  EXPECT_EQ(transcript(), (std::vector<std::string>{"Privacy curtain enabled", "Privacy curtain disabled"}));

  target.take();
  local.click(200, 200);
  local.sync();
  EXPECT_EQ(test::describe(target.takeAtLeast(2, 5s)),
            (std::vector<std::string>{"button 1 down 200,200", "button 1 up 200,200"}));
}

TEST_F(ScreenLoopsTest, TheStreamingLoopTellsTheTechnicianAboutTheSharedDisplay) {
  join(RcInterruptPolicy::interrupt);
  // The room settings published at subscription come first.
  ASSERT_EQ(peer_->waitForChannelEvents(nsp_, "request-set", "roomsettings", 1).size(), 1u);
  std::mutex lock;
  std::vector<std::pair<std::string, uint32_t>> stored;
  StreamingController::Links links;
  links.storeSelectedScreen = [&](const std::string& session, uint32_t display) {
    std::lock_guard guard(lock);
    stored.emplace_back(session, display);
  };
  streaming_ = makeController<StreamingController>(StreamingController::Options{
      .services = registry_,
      .links = std::move(links),
      .sleepInhibitor = nullptr,
      .scheduler = Scheduler::system(),
      .rootRun = false,
      .publishSharedDisplay = false,
  });
  streaming_->start();

  // A new primary display, as the display-change router selects it.
  const uint32_t right = monitors_[1].id;
  const int dynamicBefore = roomSettingsSets(true);
  streaming_->dispatchEventSync(StreamingUserEvent{StreamingUserEvent::ScreenSelected{right}});
  ASSERT_TRUE(pumpUntil([&] { return roomSettingsSets(true) > dynamicBefore; }));
  EXPECT_EQ(streaming_->model().currentDisplayID, right);
  {
    std::lock_guard guard(lock);
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, uint32_t>>{{nsp_.substr(1), right}}));
  }

  // Two display changes within 2.0 s: the full room settings go out twice, 2.0 s after each.
  const int fullBefore = roomSettingsSets(false);
  StreamingDisplay left;
  left.id = monitors_[0].id;
  left.physicalID = monitors_[0].name;
  StreamingDisplay shared;
  shared.id = right;
  shared.physicalID = monitors_[1].name;
  shared.frame = {1440, 0, 480, 1080};
  streaming_->dispatchEventSync(StreamingExternalEvent{StreamingExternalEvent::DisplayAdded{shared}});
  streaming_->dispatchEventSync(StreamingExternalEvent{StreamingExternalEvent::DisplayAdded{left}});
  pumpFor(1500ms);
  EXPECT_EQ(roomSettingsSets(false), fullBefore);
  ASSERT_TRUE(pumpUntil([&] { return roomSettingsSets(false) == fullBefore + 2; }, 10s));
  EXPECT_EQ(streaming_->model().currentDisplayID, right);
}

}  // namespace
}  // namespace orvanta
