// Chat, typing status, whiteboard and laser pointer through the Node peer's session server, with the real
// channels and loops: the user's message and typing reach the technician's side on the wire, the technician's
// message and typing reach the loops' models, and a drawing and a pointer move from the technician show on a
// private X server.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "base/thread_dispatch_queue.h"
#include "client/collaboration/annotation_colors.h"
#include "client/collaboration/chat_controller.h"
#include "client/collaboration/chat_info_controller.h"
#include "client/collaboration/laser_pointer_controller.h"
#include "client/collaboration/whiteboard_controller.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/text/localized.h"
#include "client/transport/channels/chat_channel.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/laser_pointer_channel.h"
#include "client/transport/channels/whiteboard_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "client/ui/collaboration/chat_view_rules.h"
#include "client/ui/collaboration/qt/the_laser_pointer_service.h"
#include "client/ui/collaboration/qt/whiteboard_overlay_manager.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/integration/x11_test_support.h"
#include "tests/peer/session_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::socketio::Json;
using platform::socketio::SocketIoStatus;

constexpr auto kWait = 15s;

// Waits while the Qt main queue keeps running (the overlays live there).
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWait) {
  return test::eventually(
      [&] {
        if (done())
          return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return false;
      },
      timeout, 5ms);
}

class ConnectionState final : public SocketServiceDelegate {
 public:
  void socketConnectionFailed(SocketDisconnectReason, bool) override {}
  void socketDisconnected(SocketDisconnectReason) override {}
  void socketTerminationStarted() override {}
  void socketTerminated() override {}
  void socketStateChanged(SocketIoStatus status) override {
    if (status == SocketIoStatus::connected)
      ++connections;
  }
  std::atomic<int> connections{0};
};

template <typename M>
class Source final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

// The streaming and session models as the test sets them; the laser pointer's from its real loop.
class Models final : public ServiceBase, public DataModelService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(LaserPointerModel)) {
      std::lock_guard<std::mutex> guard(lock);
      if (auto loop = laser.lock())
        return loop->anyDataProvider();
    }
    return std::nullopt;
  }
  std::shared_ptr<Source<StreamingModel>> streaming = std::make_shared<Source<StreamingModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
  std::mutex lock;
  std::weak_ptr<LaserPointerController> laser;
};

const StreamingDisplay kDisplay{1, {1920, 1080}, {0, 0, 1920, 1080}, false, std::nullopt};

Json chatMessage(const std::string& mid, const std::string& text) {
  return Json{{"ts", 1765000000123},
              {"value",
               {{"company", "Acme"},
                {"guest", false},
                {"message", text},
                {"mid", mid},
                {"name", "Ada Technician"},
                {"sender_id", "tech-1"},
                {"ts", 1765000000123},
                {"type", "agent"}}}};
}

Json chatInfo(const std::string& name, const std::string& status) {
  return Json{{"sender_id", "tech-1"},
              {"type", "agent"},
              {"name", name},
              {"guest", false},
              {"status", status},
              {"ts", 1765000000500},
              {"activityStartTs", 1765000000000}};
}

bool isBlue(QRgb pixel) {
  return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}
bool isRed(QRgb pixel) {
  return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
QImage screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

class CollaborationSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    xvfb_ = new test::XvfbServer();
    ASSERT_TRUE(xvfb_->start(error)) << error;
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "orvanta_collaboration_session_integration_tests";
    static char* argv[] = {name, nullptr};
    application_ = new QGuiApplication(argc, argv);
    peer_ = new test::SessionPeer();
    ASSERT_TRUE(peer_->start()) << "the Node peer did not start";
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(peer_, nullptr);
    nsp_ = std::string("/s-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    peer_->script(Json{{"nsp", nsp_}});

    TheSocketService::Dependencies deps;
    deps.makeClient = [](platform::socketio::SocketIoOptions options) {
      return platform::socketio::SocketIoClient::create(std::move(options));
    };
    auto socketQueue = socketQueue_;
    deps.socketQueue = [socketQueue](std::function<void()> task) { socketQueue->async(std::move(task)); };
    deps.mainQueue = QtMainQueue::shared().executor();
    deps.scheduler = Scheduler::system();
    deps.nowMilliseconds = [] { return int64_t{1765000000000}; };
    deps.newConnectionId = [] { return std::string("WS-1"); };
    deps.session.dismissRetrySession = [] {};
    deps.session.endSession = [] {};
    deps.session.notify = [](NotificationsExternalEvent) {};
    service_ = std::make_shared<TheSocketService>(std::move(deps));
    service_->setDelegate(state_);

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
    streaming.currentDisplayID = kDisplay.id;
    streaming.displays = {kDisplay};
    streaming.state.kind = StreamingModel::StreamingState::Kind::active;
    models_->streaming->model.set(streaming);
    SessionModel session;
    session.sessionID = nsp_.substr(1);
    session.connectionInfo =
        SessionConnectionInfo{peer_->url(), SessionPlatform::remoteSupport, "HOST-collab", "DEVICE-collab-1"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    session.sessionData = data;
    session.configuration.attendeeList["tech-1"].name = "Ada Technician";
    // The user allowed the laser pointer: pointer events are taken.
    session.approvedPermissionRequests.push_back(
        {"tech-1", "Ada Technician", PermissionPrivilege::laserpointer, {}});
    models_->session->model.set(session);

    service_->start();
    ASSERT_TRUE(pumpUntil([this] { return state_->connections.load() >= 1; }));
    communication_->subscribeChannels();
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", 23).size(), 23u);
  }

  void TearDown() override {
    for (const auto& loop : loops_)
      loop->stop();
    QCoreApplication::processEvents();
    if (service_)
      service_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
  }

  template <typename Loop>
  std::shared_ptr<Loop> startLoop(std::shared_ptr<Loop> loop) {
    loop->start();
    loops_.push_back(loop);
    return loop;
  }

  // The technician's "pub" on a channel.
  void publish(const Json& args) { EXPECT_EQ(peer_->emit(nsp_, "pub", args), 1); }

  // The arguments of the namespace's "command" events of `channel`, in order, once there are `count`.
  std::vector<Json> commands(const std::string& channel, std::size_t count) {
    std::vector<Json> found;
    for (const auto& entry : peer_->waitForChannelEvents(nsp_, "command", channel, count))
      found.push_back(Json::parse(entry["args"].dump()));
    return found;
  }

  static test::XvfbServer* xvfb_;
  static QGuiApplication* application_;
  static test::SessionPeer* peer_;
  std::string nsp_;
  test::LogCapture log_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ConnectionState> state_ = std::make_shared<ConnectionState>();
  std::shared_ptr<Models> models_ = std::make_shared<Models>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
  std::vector<std::shared_ptr<ControllerBase>> loops_;
};

test::XvfbServer* CollaborationSessionTest::xvfb_ = nullptr;
QGuiApplication* CollaborationSessionTest::application_ = nullptr;
test::SessionPeer* CollaborationSessionTest::peer_ = nullptr;

TEST_F(CollaborationSessionTest, AChatMessageEachWayWithTypingStatus) {
  auto chatInfoChannel = communication_->channel<ChatInfoChannel>();
  auto chatInfoLoop = startLoop(makeController<ChatInfoController>(
      ChatInfoController::Options{.chatInfo = chatInfoChannel, .services = registry_}));
  auto chatLoop = startLoop(makeController<ChatController>(ChatController::Options{
      .chatChannel = communication_->channel<ChatChannel>(),
      .chatInfoChannel = chatInfoChannel,
      .services = registry_,
  }));

  // The user types, then sends: the technician sees "active", then "idle" just before the message.
  chatInfoLoop->dispatchEventSync(ChatInfoUserEvent{ChatInfoUserEvent::UserStartTyping{}});
  chatLoop->dispatchEventSync(ChatUserEvent{ChatUserEvent::AddClientMessage{"Hello from the user"}});
  const auto status = commands("chat_info", 2);
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status[0], Json::parse(R"(["chat_info", "chatActivityStatus", "active"])"));
  EXPECT_EQ(status[1], Json::parse(R"(["chat_info", "chatActivityStatus", "idle"])"));
  const auto sent = commands("chat", 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], Json::parse(R"(["chat", "message", "Hello from the user"])"));
  std::size_t statusAt = 0;
  std::size_t messageAt = 0;
  const auto log = peer_->log(nsp_);
  for (std::size_t index = 0; index < log.size(); ++index) {
    const auto& args = log[index].value("args", nlohmann::ordered_json::array());
    if (log[index].value("event", "") != "command" || args.size() < 3)
      continue;
    if (args[0] == "chat_info" && args[2] == "idle")
      statusAt = index;
    if (args[0] == "chat")
      messageAt = index;
  }
  EXPECT_LT(statusAt, messageAt);
  // The message itself comes back through the channel only: the transcript is still empty.
  ASSERT_TRUE(chatLoop->modelSnapshot());
  EXPECT_TRUE(chatLoop->modelSnapshot()->messages.empty());

  // Once the send was acknowledged, typing is reported again.
  ASSERT_TRUE(pumpUntil([&] { return !chatInfoChannel->suppressTypingNotifications(); }));
  chatInfoLoop->dispatchEventSync(ChatInfoUserEvent{ChatInfoUserEvent::UserStartTyping{}});
  EXPECT_EQ(commands("chat_info", 3).size(), 3u);

  // The technician types and answers.
  publish(Json::array({"chat_info", {{"value", {{"tech-1", chatInfo("Ada", "active")}}}}}));
  ASSERT_TRUE(pumpUntil([&] {
    auto model = chatInfoLoop->modelSnapshot();
    return model && model->chatInfoList.size() == 1;
  }));
  EXPECT_EQ(typingNotice(*chatInfoLoop->modelSnapshot(), [](std::string_view key) { return localized(key); }),
            "Ada is typing...");
  publish(Json::array({"chat", chatMessage("m-1", "Hello from the technician"), "m-1"}));
  ASSERT_TRUE(pumpUntil([&] {
    auto model = chatLoop->modelSnapshot();
    return model && model->messages.size() == 1;
  }));
  const auto& message = chatLoop->modelSnapshot()->messages[0];
  EXPECT_EQ(message.value.message, "Hello from the technician");
  EXPECT_EQ(message.value.name, "Ada Technician");
  // Chat text stays out of the log above debug level.
  for (const auto& entry : log_.entries())
    if (static_cast<int>(entry.verbosity) < static_cast<int>(LoggerVerbosity::debug))
      EXPECT_EQ(entry.message.find("Hello from the"), std::string::npos) << entry.component;
}

TEST_F(CollaborationSessionTest, ATechniciansDrawingAndPointerShowOnTheSharedDisplay) {
  static const DefaultAnnotationPalette palette;
  auto laserService = std::make_shared<TheLaserPointerService>(
      TheLaserPointerService::Dependencies{.dataModel = models_, .mainQueue = QtMainQueue::shared()});
  auto laserLoop = startLoop(makeController<LaserPointerController>(LaserPointerController::Options{
      .channel = communication_->channel<LaserPointerChannel>(),
      .dataModel = models_,
      .laserPointer = laserService,
      .services = registry_,
  }));
  {
    std::lock_guard<std::mutex> guard(models_->lock);
    models_->laser = laserLoop;
  }
  auto whiteboard = makeController<WhiteboardController>(WhiteboardController::Options{
      .channel = communication_->channel<WhiteboardChannel>(),
      .dataModel = models_,
      .mainQueue = &QtMainQueue::shared(),
  });
  auto overlay = std::make_shared<WhiteboardOverlayManager>(palette);
  whiteboard->setOverlayManager(overlay);
  startLoop(whiteboard);

  // Annotation starts on the shared display.
  laserLoop->dispatchEventSync(LaserPointerExternalEvent{LaserPointerExternalEvent::Start{}});
  ASSERT_TRUE(pumpUntil([&] {
    auto model = laserLoop->modelSnapshot();
    return model && model->started && model->screenId == kDisplay.id;
  }));

  publish(Json::parse(R"(["whiteboard", {"value": {"id": "shape-1", "fill": false, "fillOpacity": 1,
      "strokeWidth": 8, "strokeOpacity": 1, "strokeColor": "blue", "path": "M100 300 L700 300"}}])"));
  EXPECT_TRUE(pumpUntil([] {
    const QImage image = screen();
    return isBlue(image.pixel(400, 300)) && isBlue(image.pixel(150, 300));
  })) << "the stroke is not on screen";
  EXPECT_NE(overlay->canvas().layer("shape-1"), nullptr);

  // The technician's pointer at (1200, 600) of the shared display, top-left origin.
  publish(Json::parse(R"(["lp", {"value": {"ev": "mousemove", "x": 1200, "y": 600}}, "k"])"));
  EXPECT_TRUE(pumpUntil([] { return isRed(screen().pixel(1200, 600)); })) << "the dot is not on screen";
  EXPECT_FALSE(isRed(screen().pixel(1200, 480)));
  laserService.reset();
}

}  // namespace
}  // namespace orvanta
