// The technician's side of a session through the Node peer: input, permission requests and grants, the
// privacy curtain and the laser pointer reach their loops; the client's answers reach the peer; clipboard
// copies made on a private X server leave as "contents" only while synchronisation is on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/media/input/rc_keyboard_event.h"
#include "client/media/input/rc_mouse_event.h"
#include "client/media/input/rc_text_event.h"
#include "client/transport/channels/clipboard_channel.h"
#include "client/transport/channels/laser_pointer_channel.h"
#include "client/transport/channels/permission_grants_channel.h"
#include "client/transport/channels/permission_requests_channel.h"
#include "client/transport/channels/privacy_curtain_channel.h"
#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/channels/remote_control_channel.h"
#include "client/transport/clipboard/clipboard_events_manager.h"
#include "client/transport/clipboard/remote_clipboard_sync.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "platform/clipboard/clipboard.h"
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
constexpr const char* kHostToken = "HOST-TOKEN-remote-channels-7b3e";

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = kWait) {
  return test::eventually(condition, timeout, std::chrono::milliseconds(20));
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

// The remote-control loop as far as the "rc" channel reaches it: what arrived, never executed.
class RecordingRemoteControl final : public RemoteControlChannelDelegate {
 public:
  void executeCommand(std::shared_ptr<ExecutableEvent> event) override {
    if (auto* text = dynamic_cast<RCTextEvent*>(event.get()))
      add("text:" + text->string);
  }
  void executeSessionAwareCommand(RemoteRestartCommand command) override {
    add("restart:" + command.command);
  }
  void executeMouseEvent(std::shared_ptr<ExecutableMouseEvent> event) override {
    if (auto* wheel = dynamic_cast<RCMouseWheelEvent*>(event.get()))
      add("wheel:" + std::to_string(wheel->dx) + "," + std::to_string(wheel->dy));
    else if (dynamic_cast<RCMouseLeftDraggedEvent*>(event.get()))
      add("drag");
    else
      add("pointer");
  }
  void executeKeyboardEvent(std::shared_ptr<RCKeyboardEvent> event) override { add("key:" + event->key); }
  void clearModifiers() override { add("clearModifiers"); }
  RemoteShellEnvironment shellEnvironment() override { return {}; }

  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The remote-control loop's clipboard switch, handed to the synchronisation.
class ClipboardSwitch final : public ClipboardChannelDelegate {
 public:
  explicit ClipboardSwitch(std::shared_ptr<RemoteClipboardSync> sync) : sync_(std::move(sync)) {}
  void setRemoteClipboardEnabled(bool enabled) override { sync_->setRemoteClipboardEnabled(enabled); }

 private:
  std::shared_ptr<RemoteClipboardSync> sync_;
};

class RemoteChannelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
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
  }
  void TearDown() override {
    if (service_)
      service_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
  }

  // Connects the session and subscribes every channel, with the peer's scripted answers.
  void connect(const Json& script = Json::object()) {
    Json full = script;
    full["nsp"] = nsp_;
    peer_->script(full);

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

    SessionModel model;
    model.sessionID = nsp_.substr(1);
    model.connectionInfo =
        SessionConnectionInfo{peer_->url(), SessionPlatform::remoteSupport, kHostToken, "DEVICE-remote-1"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    model.sessionData = data;
    model.configuration.attendeeList["tech-1"].name = "Ada Technician";
    // The user approved Ada's curtain: the service's "enabled" is then shown.
    model.approvedPermissionRequests.push_back(
        {"tech-1", "Ada Technician", PermissionPrivilege::privacycurtain, {}});
    setSession(model);
    models_->providesSession = true;

    communication_->channel<RemoteControlChannel>()->setDelegate(remoteControl_);
    communication_->channel<PermissionRequestsChannel>()->setDelegate(loops_);
    communication_->channel<PermissionGrantsChannel>()->setDelegate(loops_);
    auto curtain = communication_->channel<PrivacyCurtainChannel>();
    curtain->setDelegate(loops_);
    curtain->setPermissionsDelegate(loops_);
    communication_->channel<LaserPointerChannel>()->setDelegate(loops_);

    service_->start();
    ASSERT_TRUE(waitUntil([this] { return state_->connections.load() >= 1; }));
    communication_->subscribeChannels();
    connected_ = true;
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", 23).size(), 23u);
  }

  void setSession(SessionModel model) {
    session_ = model;
    models_->session->set(std::move(model));
  }

  bool waitForCall(const std::string& call) {
    return waitUntil([&] {
      for (const auto& c : loops_->calls())
        if (c == call)
          return true;
      return false;
    });
  }

  // The technician's "pub" on a channel.
  void publish(const std::string& json) { EXPECT_EQ(peer_->emit(nsp_, "pub", Json::parse(json)), 1); }

  static test::SessionPeer* peer_;
  std::string nsp_;
  bool connected_ = false;
  test::LogCapture log_;
  SessionModel session_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<ConnectionState> state_ = std::make_shared<ConnectionState>();
  std::shared_ptr<test::FakeDataModelService> models_ = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<RecordingRemoteControl> remoteControl_ = std::make_shared<RecordingRemoteControl>();
  std::shared_ptr<test::RecordingChannelDelegates> loops_ =
      std::make_shared<test::RecordingChannelDelegates>();
};

test::SessionPeer* RemoteChannelsTest::peer_ = nullptr;

TEST_F(RemoteChannelsTest, APermissionRequestIsGrantedOnTheWireAndAnUnansweredGrantCompletesWithFalse) {
  connect(Json::parse(R"({"acks": {"command": [{"success": true}]}})"));
  publish(
      R"(["permission_requests", {"value": "remote-control", "s": "tech-1", "ts": 1765000000000}, "tech-1"])");
  ASSERT_TRUE(waitForCall("requested:tech-1|Ada Technician|remote-control"));

  auto grants = communication_->channel<PermissionGrantsChannel>();
  std::promise<bool> granted;
  grants->grant(loops_->requests().at(0), [&](bool success) { granted.set_value(success); });
  auto answer = granted.get_future();
  ASSERT_EQ(answer.wait_for(kWait), std::future_status::ready);
  EXPECT_TRUE(answer.get());
  auto commands = peer_->waitForChannelEvents(nsp_, "command", "permission_grants", 1);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]["args"].dump(),
            R"(["permission_grants","grant",{"cid":"tech-1","operation":"remote-control"}])");

  // The service confirms the grant, then takes it back.
  publish(R"(["permission_grants", {"value": {"remote-control": 1}}, "tech-1"])");
  ASSERT_TRUE(waitForCall("approved:tech-1|Ada Technician|remote-control"));
  EXPECT_EQ(peer_->emit(nsp_, "removed", Json::parse(R"(["permission_grants", "tech-1"])")), 1);
  ASSERT_TRUE(waitForCall("revoked:tech-1"));

  // A deny whose acknowledgement never comes still completes, after the socket's time-out.
  peer_->script(Json{{"nsp", nsp_}, {"silent", Json::array({"command"})}});
  std::promise<bool> denied;
  grants->deny(loops_->requests().at(0), [&](bool success) { denied.set_value(success); });
  auto timedOut = denied.get_future();
  ASSERT_EQ(timedOut.wait_for(kWait), std::future_status::ready);
  EXPECT_FALSE(timedOut.get());
  EXPECT_TRUE(log_.waitFor("Permissions Grants Channel", R"(Failed to extract ack in data: ["NO ACK"])"));

  for (const auto& entry : log_.entries())
    EXPECT_EQ(entry.message.find(kHostToken), std::string::npos) << entry.component << ": " << entry.message;
}

TEST_F(RemoteChannelsTest, TechnicianInputCurtainAndLaserPointerReachTheirLoops) {
  connect(Json::parse(R"({"subscribeAnswers": {"privacycurtain": [null, {"sharedData": {
      "requested": {"value": 1, "s": "tech-1", "ts": 1765000000500}, "enabled": {"value": 1}}}]}})"));
  // At subscription: the pending curtain request and the curtain already on.
  ASSERT_TRUE(waitForCall("show"));
  EXPECT_TRUE(waitForCall("requested:tech-1|Ada Technician|privacy-curtain"));
  EXPECT_TRUE(waitForCall("requestor:Ada Technician"));

  publish(R"(["rc", {"value": {"ev": "leftmousedown", "x": 10, "y": 20}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "mousemove", "x": 11, "y": 21}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "wheel", "x": 0, "y": 0, "dx": 2.5, "dy": -0.4}}, "k"])");
  publish(R"(["rc", {"value": {"ev": "keydown", "kc": 65, "k": "a"}}, "k"])");
  publish(R"(["rc", {"value": "typed"}, "text"])");
  publish(R"(["rc", {"value": {"command": "shutdown -r now"}}, "k"])");
  ASSERT_TRUE(waitUntil([this] { return remoteControl_->calls().size() >= 6; }));
  EXPECT_EQ(remoteControl_->calls(), (std::vector<std::string>{"pointer", "drag", "wheel:-3,0", "key:a",
                                                               "text:typed", "restart:shutdown -r now"}));

  publish(R"(["privacycurtain", {"value": 0, "s": "tech-1"}, "enabled"])");
  ASSERT_TRUE(waitForCall("hide"));

  // The laser pointer draws only once the user granted it.
  publish(R"(["lp", {"value": {"ev": "mousemove", "x": 5, "y": 6}}, "k"])");
  // Events are handled in the order they came, so once a later one arrived the move was judged ungranted.
  publish(R"(["rc", {"value": "after"}, "text"])");
  ASSERT_TRUE(waitUntil([this] { return remoteControl_->calls().size() >= 7; }));
  SessionModel granted = session_;
  granted.approvedPermissionRequests.push_back(
      {"tech-1", "Ada Technician", PermissionPrivilege::laserpointer, {}});
  setSession(granted);
  publish(R"(["lp", {"value": {"ev": "leftmouseup", "x": 7, "y": 8}}, "k"])");
  ASSERT_TRUE(waitForCall("pulse(7,8)"));
  for (const auto& call : loops_->calls())
    EXPECT_NE(call, "move(5,6)");

  // The curtain stopped here: "enabled" goes back to the service.
  std::promise<bool> sent;
  communication_->channel<PrivacyCurtainChannel>()->sendEnabled([&](bool ok) { sent.set_value(ok); });
  auto acknowledged = sent.get_future();
  ASSERT_EQ(acknowledged.wait_for(kWait), std::future_status::ready);
  acknowledged.get();
  auto sets = peer_->waitForChannelEvents(nsp_, "request-set", "privacycurtain", 1);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]["args"][0], "privacycurtain");
  EXPECT_EQ(sets[0]["args"][1][0], "enabled");
  EXPECT_EQ(sets[0]["args"][1][1], false);
}

// Clipboard copies on a private X server, made by xclip, which keeps each copy until the next one takes the
// clipboard.
class ClipboardSyncTest : public RemoteChannelsTest {
 protected:
  void SetUp() override {
    RemoteChannelsTest::SetUp();
    std::string error;
    ASSERT_TRUE(xvfb_.start(error)) << error;
    auto opened = platform::openX11Clipboard();
    ASSERT_TRUE(opened) << opened.error().message;
    clipboard_ = *std::move(opened);
    folder_ = std::filesystem::temp_directory_path() / ("orvanta-clipboard-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    for (auto& copy : copies_)
      copy->stop();
    clipboard_.reset();
    if (connected_) {
      // The subscription made the room and stream settings photograph the screens: let those captures end
      // and their X connections go before the X server does.
      peer_->waitForChannelEvents(nsp_, "request-set", "roomsettings", 1);
      peer_->waitForChannelEvents(nsp_, "request-set", "streamsettings", 1);
    }
    RemoteChannelsTest::TearDown();
    test::releaseScreenPlatform();  // its X connections go before their server
    xvfb_.stop();
    std::filesystem::remove_all(folder_);
  }

  // Copies the bytes as `type` and waits until the clipboard counted the copy.
  void copy(const std::string& bytes, const std::string& type = "UTF8_STRING") {
    const auto file = folder_ / ("copy-" + std::to_string(copies_.size()));
    std::ofstream(file, std::ios::binary) << bytes;
    const int64_t before = clipboard_->changeCount();
    copies_.push_back(std::make_unique<test::ChildProcess>());
    ASSERT_TRUE(copies_.back()->start(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", type, "-i", file.string()}));
    ASSERT_TRUE(waitUntil([&] { return clipboard_->changeCount() > before; }))
        << "xclip did not take the clipboard";
  }

  // Waits until the watcher's poll has handled every copy made so far, the synchronisation's send (or none)
  // included.
  void waitUntilPolled(const ClipboardEventsManager& watcher) {
    const int64_t count = clipboard_->settledChangeCount();
    ASSERT_TRUE(waitUntil([&] { return watcher.lastChangeCount() >= count; })) << "the watcher never polled";
    // The poll that saw the count notifies its observers before it ends.
    mainQueue_->sync([] {});
  }

  std::vector<std::string> sentContents() {
    std::vector<std::string> texts;
    for (const auto& entry : peer_->log(nsp_))
      if (entry.value("event", "") == "request-set" && entry["args"][0] == "clipboard" &&
          entry["args"][1][0] == "contents")
        texts.push_back(entry["args"][1][1].get<std::string>());
    return texts;
  }

  test::XvfbServer xvfb_;
  std::shared_ptr<platform::Clipboard> clipboard_;
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<test::ChildProcess>> copies_;
};

TEST_F(ClipboardSyncTest, CopiesMadeWhileSynchronisationIsOnReachTheTechnician) {
  connect();
  auto channel = communication_->channel<ClipboardChannel>();
  auto watcher =
      std::make_shared<ClipboardEventsManager>(clipboard_, Scheduler::system(), mainQueue_->executor());
  auto sync = std::make_shared<RemoteClipboardSync>(RemoteClipboardSync::Dependencies{
      watcher, [channel](const std::string& text) { channel->syncClipboard(text); },
      [models = models_] {
        auto session = models->sessionModel();
        return session && sessionAllowsClipboardSharing(*session);
      }});
  auto clipboardSwitch = std::make_shared<ClipboardSwitch>(sync);
  channel->setDelegate(clipboardSwitch);
  watcher->startTracking();

  copy("copied before the switch");
  publish(R"(["clipboard", {"value": 1}, "syncEnabled"])");
  ASSERT_TRUE(waitUntil([&] { return sync->enabled(); }));

  // Remote control is not granted yet: nothing leaves.
  copy("copied before the grant");
  ASSERT_NO_FATAL_FAILURE(waitUntilPolled(*watcher));
  SessionModel running = session_;
  running.state = SessionModel::SessionState::started();
  running.approvedPermissionRequests.push_back({"tech-1", "Ada", PermissionPrivilege::remotecontrol, {}});
  setSession(running);

  const std::string text = "zwei – ✓\nline two";
  copy(text);
  ASSERT_TRUE(waitUntil([&] { return sentContents().size() >= 1; }));
  copy(text);
  ASSERT_TRUE(waitUntil([&] { return sentContents().size() >= 2; }));
  copy(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
  const std::string large(300000, 'L');  // more than one X request holds
  copy(large);
  ASSERT_TRUE(waitUntil([&] { return sentContents().size() >= 3; }));

  publish(R"(["clipboard", {"value": 0}, "syncEnabled"])");
  ASSERT_TRUE(waitUntil([&] { return !sync->enabled(); }));
  copy("copied after the switch off");
  ASSERT_NO_FATAL_FAILURE(waitUntilPolled(*watcher));
  std::this_thread::sleep_for(500ms);  // what a poll would have sent reaches the peer
  // Compared by size and start: the large text in full would bury the difference.
  const auto summary = [](const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const auto& sent : texts)
      lines.push_back(std::to_string(sent.size()) + " bytes: " + sent.substr(0, 24));
    return lines;
  };
  EXPECT_EQ(summary(sentContents()), summary({text, text, large}));
  EXPECT_TRUE(sentContents() == (std::vector<std::string>{text, text, large})) << "the texts arrived changed";
  watcher->stopTracking();

  // Beyond about a megabyte xclip hands the text over in pieces (INCR); it is read whole. (The peer's message
  // limit keeps such a text off the socket here.)
  const std::string huge(3 * 1024 * 1024 + 7, 'H');
  copy(huge);
  const auto read = clipboard_->text();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), huge.size());
  EXPECT_TRUE(*read == huge);
  copy(std::string("caf\xE9 \xFF", 6));
  EXPECT_EQ(clipboard_->text(), "caf\xEF\xBF\xBD \xEF\xBF\xBD") << "invalid UTF-8 is replaced";
}

}  // namespace
}  // namespace orvanta
