#pragma once

// The fixture of the screen-loop tests: a private two-monitor Xvfb with a Qt application on it, the Node peer as
// the technician's session server, the socket and channels joined to a session of the peer, and the
// remote-control loop as the application makes it.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/services/service_base.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/input/ovio.h"
#include "client/media/media_service.h"
#include "client/media/remote_control/privacy_curtain_attachment.h"
#include "client/media/remote_control/qt/privacy_curtain_window_qt.h"
#include "client/media/remote_control/remote_control_controller.h"
#include "client/media/streaming/streaming_controller.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "platform/input/input_monitor.h"
#include "platform/input/physical_input_grab.h"
#include "platform/socketio/socket_io_client.h"
#include "platform/x11/display_list.h"
#include "tests/integration/input_test_support.h"
#include "tests/peer/session_peer.h"

namespace orvanta::test {

using namespace std::chrono_literals;

// Waits for a condition while the test thread plays the main thread (curtain windows, hot keys).
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > timeout.count())
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

inline void pumpFor(std::chrono::milliseconds duration) {
  pumpUntil([] { return false; }, duration);
}

template <typename M>
class ModelSource final : public ProvidesData<M> {
 public:
  M data() const override { return model_.get(); }
  Publisher<M> dataPublisher() const override { return model_.publisher(); }
  void set(M model) { model_.set(std::move(model)); }

 private:
  Published<M> model_;
};

// The models as the registry offers them: the session, the transport, the streaming displays and the laser
// pointer from the test, the remote-control model from the real loop once it exists.
class LoopModels final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<ModelSource<SessionModel>> session = std::make_shared<ModelSource<SessionModel>>();
  std::shared_ptr<ModelSource<TransportModel>> transport = std::make_shared<ModelSource<TransportModel>>();
  std::shared_ptr<ModelSource<StreamingModel>> streaming = std::make_shared<ModelSource<StreamingModel>>();
  std::shared_ptr<ModelSource<LaserPointerModel>> laser = std::make_shared<ModelSource<LaserPointerModel>>();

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
    if (type == typeid(LaserPointerModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<LaserPointerModel>>(laser));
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

class SocketConnected final : public SocketServiceDelegate {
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
  using State = RemoteControlModel::RemoteControlState;
  using Json = platform::socketio::Json;

  static void SetUpTestSuite() {
    server_ = new XvfbServer();
    setupError_ = new std::string(startTwoMonitorServer(*server_));
    if (!setupError_->empty())
      return;
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "orvanta_screen_loops_integration_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QGuiApplication(argc, argv);
    peer_ = new SessionPeer();
    if (!peer_->start())
      *setupError_ = "the Node peer did not start";
  }
  static void TearDownTestSuite() {
    delete peer_;
    // The application stays until the process ends: the network thread and Qt's own HTTP thread still run
    // their event loops until then, and an application deleted under them ends the process in Qt's event
    // delivery after every test passed.
    releaseScreenPlatform();  // its X connections go before their server
    // The server is left to die with this process (it is started with a death signal): an X connection still
    // open on a helper thread would otherwise end the process with Xlib's fatal I/O error after every test passed.
    delete setupError_;
  }

  void SetUp() override {
    if (!setupError_->empty())
      GTEST_FAIL() << *setupError_;
    // One namespace per test, named after it (a parameterised test's name holds a slash).
    nsp_ = std::string("/s-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(nsp_.begin() + 1, nsp_.end(), '/', '-');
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
      return ServiceEntry<TransportServices>::of(std::make_shared<FakeTransportServices>(service_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    if (media_)
      factories.slot<MediaService>() = [this] { return ServiceEntry<MediaService>::of(media_); };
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
    data.config->sessionfeatures = SupportData::Config::Sessionfeatures{};
    data.config->sessionfeatures->rc_interrupt_state = policy;
    session.sessionData = data;
    session.sessionConfig = SupportConfig{};
    session.state = SessionModel::SessionState::started();
    // The user approved the technician's curtain: the service's "enabled" is then shown.
    session.approvedPermissionRequests.push_back({"tech-1", "Ada", PermissionPrivilege::privacycurtain, {}});
    models_->session->set(session);
    service_->start();
    ASSERT_TRUE(pumpUntil([&] { return connected_->connected.load(); }));
    communication_->subscribeChannels();
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", communication_->channels().size()).size(),
              communication_->channels().size());
  }

  // The remote-control loop as the application makes it, on the X server's local input; with a clipboard
  // executor (the main thread's), it also watches the X clipboard.
  // `interruptDelay`: how long an interruption lasts without a reason to end it sooner.
  void makeRemoteControl(Executor clipboardExecutor = {}, double interruptDelay = 3.0) {
    const uint32_t left = monitors_[0].id;
    RemoteControlController::Links links;
    links.currentDisplay = [left] { return left; };
    remote_ = makeController<RemoteControlController>(RemoteControlController::Options{
        .services = registry_,
        .links = std::move(links),
        .monitor = std::shared_ptr<platform::InputMonitor>(platform::makeX11InputMonitor()),
        .scheduler = Scheduler::system(),
        .clipboardExecutor = std::move(clipboardExecutor),
        .interruptDelay = interruptDelay,
        .input = OVIO::makeOnXServer(),
    });
    remote_->start();
    models_->setRemoteControl(remote_);
  }

  // The application's privacy curtain on the X server's grab, following the loops' models; the curtain's
  // windows are in `curtainWindows_` as they are made.
  void attachCurtain() {
    curtain_ = PrivacyCurtainAttachment::attach(
        registry_,
        PrivacyCurtainAttachment::Options{
            .links = {.createWindow =
                          [this](const StreamingDisplay&) {
                            auto window = std::make_unique<PrivacyCurtainWindowQt>(defaultCurtainColors());
                            curtainWindows_.push_back(window->window());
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
  }

  bool curtainsExposed(size_t count) const {
    if (curtainWindows_.size() != count)
      return false;
    for (const auto* window : curtainWindows_)
      if (!window->isExposed())
        return false;
    return true;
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

  static inline XvfbServer* server_ = nullptr;
  static inline std::string* setupError_ = nullptr;
  static inline QGuiApplication* application_ = nullptr;
  static inline SessionPeer* peer_ = nullptr;
  std::string nsp_;
  std::vector<platform::DisplayInfo> monitors_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<SocketConnected> connected_ = std::make_shared<SocketConnected>();
  std::shared_ptr<LoopModels> models_ = std::make_shared<LoopModels>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<RemoteControlController> remote_;
  std::shared_ptr<StreamingController> streaming_;
  // The media bridge the registry offers, when a test sets one before this fixture's SetUp.
  std::shared_ptr<MediaService> media_;
  std::shared_ptr<PrivacyCurtainAttachment> curtain_;
  std::vector<PrivacyCurtainRasterWindow*> curtainWindows_;
};

}  // namespace orvanta::test
