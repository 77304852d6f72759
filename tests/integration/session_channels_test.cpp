// The session's channels against the Node peer's session server: what the technician's side receives from the
// host (system information, the end of the meeting, tiles as binary attachments) and what reaches the
// session loop from it (viewers).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/system/system_utilities.h"
#include "client/transport/channel_test_registry.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/channels/room_settings_channel.h"
#include "client/transport/channels/stream_settings_channel.h"
#include "client/transport/channels/system_channel.h"
#include "client/transport/channels/tiles_binary_channel.h"
#include "client/transport/channels/viewers_channel.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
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
constexpr const char* kHostToken = "HOST-TOKEN-channels-7c31";

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = kWait) {
  return test::eventually(condition, timeout, std::chrono::milliseconds(20));
}

class ConnectedDelegate final : public SocketServiceDelegate {
 public:
  void socketConnectionFailed(SocketDisconnectReason, bool) override {}
  void socketDisconnected(SocketDisconnectReason) override {}
  void socketTerminationStarted() override {}
  void socketTerminated() override {}
  void socketStateChanged(SocketIoStatus status) override {
    if (status == SocketIoStatus::connected)
      connected = true;
  }
  std::atomic<bool> connected = false;
};

// The session loop's side of the viewers channel, recording in order.
class SessionLoopViewers final : public ViewersChannelDelegate {
 public:
  void didRequestUpdateViewers(std::vector<Viewer> viewers) override {
    std::string text = "update";
    for (const auto& viewer : viewers)
      text += " " + viewer.id;
    add(text);
  }
  void didRequestAddViewer(Viewer viewer) override { add("add " + viewer.id + "/" + viewer.name); }
  void didRequestRemoveViewer(std::string identifier) override { add("remove " + identifier); }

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

class SessionChannelsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = new test::XvfbServer();
    std::string error;
    ASSERT_TRUE(xvfb_->start(error)) << error;
    OVScreenPlatform::install(nullptr);  // the X11 defaults of the new $DISPLAY
    peer_ = new test::SessionPeer();
    ASSERT_TRUE(peer_->start()) << "the Node peer did not start";
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
    test::releaseScreenPlatform();  // its X connections go before their server
    if (xvfb_)
      xvfb_->stop();
    delete xvfb_;
    xvfb_ = nullptr;
  }

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    nsp_ = std::string("/s-channels-") + info->name();
  }
  void TearDown() override {
    if (connected_) {
      // The subscription made both channels photograph the screens: let those captures end before the next
      // test (or the end of the X server).
      setsOn("streamsettings", 1);
      setsOn("roomsettings", 1);
    }
    if (service_)
      service_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
  }

  // Joins the peer's session and subscribes every channel.
  // `beforeSubscribe` runs once the channels exist.
  void connect(SessionPlatform platform = SessionPlatform::remoteSupport,
               const std::function<void()>& beforeSubscribe = {}) {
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
    deps.newConnectionId = [] { return std::string("WS-channels"); };
    service_ = std::make_shared<TheSocketService>(std::move(deps));
    service_->setDelegate(socketDelegate_);

    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(service_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    factories.slot<MediaService>() = [this] { return ServiceEntry<MediaService>::of(media_); };
    registry_ = TheServices::create(factories);

    SessionModel model;
    model.sessionID = nsp_.substr(1);
    model.connectionInfo =
        SessionConnectionInfo{peer_->url(), SessionPlatform::remoteSupport, kHostToken, "DEV-1"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    model.sessionData = data;
    model.sessionConfig = SupportConfig{};
    model.sessionConfig->platform = platform;
    models_->session->set(model);
    models_->setTransport(TransportModel::StreamingTransportType::socket, SocketIoStatus::connected);

    service_->start();
    ASSERT_TRUE(waitUntil([&] { return socketDelegate_->connected.load(); }));
    if (beforeSubscribe)
      beforeSubscribe();
    communication_->subscribeChannels();
    connected_ = true;
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", 23).size(), 23u);
  }

  // The items of the "request-set"s on `channel`, once there are `count` (or when the time is up).
  std::vector<Json> setsOn(const std::string& channel, std::size_t count) {
    std::vector<Json> found;
    waitUntil([&] {
      found.clear();
      for (const auto& entry : peer_->log(nsp_))
        if (entry.value("event", "") == "request-set" && entry["args"][0] == channel)
          found.push_back(entry["args"][1]);
      return found.size() >= count;
    });
    return found;
  }

  static test::XvfbServer* xvfb_;
  static test::SessionPeer* peer_;
  std::string nsp_;
  bool connected_ = false;
  test::LogCapture log_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<ConnectedDelegate> socketDelegate_ = std::make_shared<ConnectedDelegate>();
  std::shared_ptr<test::ChannelModels> models_ = std::make_shared<test::ChannelModels>();
  std::shared_ptr<test::RecordingMediaService> media_ = std::make_shared<test::RecordingMediaService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
};

test::XvfbServer* SessionChannelsTest::xvfb_ = nullptr;
test::SessionPeer* SessionChannelsTest::peer_ = nullptr;

TEST_F(SessionChannelsTest, TheServerLearnsThisMachinesSystemInformation) {
  ASSERT_NO_FATAL_FAILURE(connect());
  communication_->channel<SystemChannel>()->setProxyInfo("proxy.test:3128");
  const auto start = std::chrono::steady_clock::now();
  // The channels were subscribed once: the description goes out once, a second after the answer.
  auto sets = setsOn("system", 1);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
  ASSERT_EQ(sets[0].size(), 3u);
  EXPECT_EQ(sets[0][2], "test");
  const auto& info = sets[0][0];
  for (const char* key : {"macos_version", "macos_version_patch", "pc_name", "pc_model", "cpu_count",
                          "cpu_type", "memory_total", "memory_free", "display_count", "display_info",
                          "display_language", "is_admin", "network_proxy", "is_using_proxy"})
    EXPECT_TRUE(info.contains(key)) << key;

  const auto os = SystemUtilities::operatingSystemVersion();
  EXPECT_EQ(info["macos_version"],
            os.name + " " + std::to_string(os.majorVersion) + "." + std::to_string(os.minorVersion));
  EXPECT_EQ(info["pc_name"], SystemUtilities::computerName());
  EXPECT_GE(info["cpu_count"].get<int>(), 1);
  EXPECT_FALSE(info["cpu_type"].get<std::string>().empty());
  const std::string total = info["memory_total"];
  EXPECT_TRUE(total.ends_with(" Mb")) << total;
  EXPECT_GT(std::stoll(total), 64);
  EXPECT_TRUE(info["memory_free"].get<std::string>().ends_with(" Mb"));
  // Xvfb's one 1920x1080 screen, with the scale the display list reports for every display.
  EXPECT_EQ(info["display_count"], 1);
  EXPECT_EQ(info["display_info"], "1920.0x1080.0(0.0, 0.0, 1920.0, 1080.0), 200%;");
  const std::string language = info["display_language"];
  EXPECT_EQ(language.find('_'), std::string::npos);
  EXPECT_EQ(info["is_admin"], SystemUtilities::isAdministrator());
  EXPECT_EQ(info["network_proxy"], "proxy.test:3128");
  EXPECT_EQ(info["is_using_proxy"], true);
  EXPECT_EQ(info.contains("macos_build"), info.contains("app_version"));
  if (info.contains("app_version"))
    EXPECT_TRUE(info["app_version"].get<std::string>().ends_with(")"));
}

TEST_F(SessionChannelsTest, EndingALiveMeetingReachesTheServerAndEndsTheSession) {
  ASSERT_NO_FATAL_FAILURE(connect(SessionPlatform::live));
  auto hostCommands = communication_->channel<HostCommandsChannel>();
  // The host time-out went out with the subscription answer.
  auto commands = peer_->waitForEvents(nsp_, "command", 1);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0]["args"], Json::parse(R"(["host_commands", "hostTimeout", 300000])"));

  // The session loop's end path: it ends the session once the server took the command.
  std::promise<Json> sessionEnded;
  hostCommands->sendEndMeeting([&](const Json& items) { sessionEnded.set_value(items); });
  auto ended = sessionEnded.get_future();
  ASSERT_EQ(ended.wait_for(kWait), std::future_status::ready);
  EXPECT_EQ(ended.get(), Json::parse(R"([{"ok": true}])"));
  commands = peer_->waitForEvents(nsp_, "command", 2);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1]["args"], Json::parse(R"(["commands", "endMeeting", true])"));

  hostCommands->streamStarted(StreamFailoverReason::webrtcFailed);
  commands = peer_->waitForEvents(nsp_, "command", 3);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[2]["args"][2]["failoverReason"], "native-webrtc-failed)");
}

TEST_F(SessionChannelsTest, ViewerEventsFromTheServerReachTheSessionLoopInOrder) {
  peer_->script({{"nsp", nsp_},
                 {"subscribeAnswers",
                  {{"viewers", Json::parse(R"([null, {"options": {"syncmode": "full"}, "sharedData": {
                      "a": {"value": {"cid": "c1", "name": "Ann"}},
                      "b": {"value": {"cid": "c2", "name": "Bo", "sig": "sig-2"}}}}])")}}}});
  auto loop = std::make_shared<SessionLoopViewers>();
  ASSERT_NO_FATAL_FAILURE(connect(SessionPlatform::remoteSupport,
                                  [&] { communication_->channel<ViewersChannel>()->setDelegate(loop); }));
  ASSERT_TRUE(waitUntil([&] { return !loop->calls().empty(); }));

  EXPECT_EQ(
      peer_->emit(nsp_, "pub", Json::parse(R"(["viewers", {"value": {"cid": "c3", "name": "Cy"}}, "c3"])")),
      1);
  EXPECT_EQ(peer_->emit(nsp_, "removed", Json::parse(R"(["viewers", "c1"])")), 1);
  EXPECT_EQ(peer_->emit(nsp_, "pub", Json::parse(R"(["viewers", {"value": {"cid": 4}}, "x"])")), 1);
  EXPECT_EQ(
      peer_->emit(nsp_, "pub", Json::parse(R"(["viewers", {"value": {"cid": "c4", "name": "Di"}}, "c4"])")),
      1);
  ASSERT_TRUE(waitUntil([&] { return loop->calls().size() >= 4; }));
  EXPECT_EQ(loop->calls(), (std::vector<std::string>{"update c1 c2", "add c3/Cy", "remove c1", "add c4/Di"}));
  EXPECT_TRUE(log_.waitFor("Viewers Channel", R"(Failed to parse id and name from added viewer: {"cid":4})"));
  for (const auto& entry : log_.entries())
    EXPECT_EQ(entry.message.find(kHostToken), std::string::npos) << entry.message;
}

TEST_F(SessionChannelsTest, ATileBatchArrivesAsBinaryAttachmentsUnderItsGridKeys) {
  ASSERT_NO_FATAL_FAILURE(connect());
  auto tiles = communication_->channel<TilesBinaryChannel>();
  const std::vector<uint8_t> first = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x00, 0xff, 0xd9};
  const std::vector<uint8_t> second = {0xff, 0xd8, 0x01, 0x02, 0xff, 0xd9};
  tiles->sendTiles({MediaTile{0, 0, 256, 256, 0, 0, first}, MediaTile{256, 0, 256, 128, 1, 0, second}}, 1920,
                   1080);

  const auto viewport = setsOn("viewport", 1);
  ASSERT_EQ(viewport.size(), 1u);
  EXPECT_EQ(viewport[0][0]["width"], 1920.0);
  Json dynamicStream;
  for (const auto& set : setsOn("roomsettings", 2))
    if (set.size() == 4 && set[0] == "dynamicStream")
      dynamicStream = set;
  ASSERT_TRUE(dynamicStream.is_array());
  EXPECT_EQ(dynamicStream[1]["res"], Json::parse(R"({"width": 1920.0, "height": 1080.0, "density": 1.0})"));
  const auto batches = setsOn("tiles_binary", 1);
  ASSERT_EQ(batches.size(), 1u);
  const Json& map = batches[0][0];
  ASSERT_EQ(map.size(), 2u);
  // Node shows a binary attachment as a Buffer.
  const auto bytesOf = [](const Json& raw) {
    EXPECT_EQ(raw["type"], "Buffer");
    return raw["data"].get<std::vector<uint8_t>>();
  };
  EXPECT_EQ(bytesOf(map["t0x0"]["raw"]), first);
  EXPECT_EQ(bytesOf(map["t1x0"]["raw"]), second);
  EXPECT_EQ(map["t1x0"]["id"], "t1x0");
  EXPECT_EQ(map["t1x0"]["x"], 256);
  EXPECT_EQ(map["t1x0"]["h"], 128);
  EXPECT_EQ(map["t0x0"]["ts"], map["t1x0"]["ts"]);
  EXPECT_EQ(batches[0][2], "test");
}

TEST_F(SessionChannelsTest, RoomSettingsCarryTheDisplaysWithThumbnails) {
  ASSERT_NO_FATAL_FAILURE(connect());
  // The subscription answer made the channel publish.
  const auto sets = setsOn("roomsettings", 1);
  ASSERT_GE(sets.size(), 1u);
  const Json record = sets[0][0];
  EXPECT_EQ(record["switch-source"], true);
  EXPECT_EQ(record["clientsupport"].size(), 18u);
  ASSERT_EQ(record["displays"].size(), 1u);
  const Json& display = record["displays"][0];
  EXPECT_EQ(display["rect"], Json::parse(R"({"left": 0.0, "right": 1920.0, "top": 0.0, "bottom": 1080.0,
                                             "width": 1920.0, "height": 1080.0})"));
  const std::string thumbnail = display["thumbnail"];
  // Base64 of a PNG starts with the signature's encoding.
  EXPECT_TRUE(thumbnail.starts_with("iVBORw0KGgo")) << thumbnail.substr(0, 16);
}

TEST_F(SessionChannelsTest, TheServersWebrtcEligibilityReachesTheTransportSink) {
  peer_->script(
      {{"nsp", nsp_},
       {"subscribeAnswers", {{"streamsettings", Json::parse(R"([null, {"options": {"syncmode": "full"},
                                                     "sharedData": {"webrtcEligible": {"value": 1}}}])")}}}});
  class Streaming final : public StreamSettingsDelegate {
   public:
    void didChangeScreenSelection(uint32_t) override {}
    void didChangeFPS(int64_t) override {}
  };
  auto streaming = std::make_shared<Streaming>();
  std::mutex mutex;
  std::vector<std::string> sink;
  ASSERT_NO_FATAL_FAILURE(connect(SessionPlatform::remoteSupport, [&] {
    auto channel = communication_->channel<StreamSettingsChannel>();
    channel->setDelegate(streaming);
    channel->setWebrtcEligibleSink(
        [&](TransportModel::StreamingTransportType type, WebrtcEligibilityOrigin origin) {
          std::lock_guard lock(mutex);
          sink.push_back(std::string(TransportModel::rawValue(type)) +
                         (origin == WebrtcEligibilityOrigin::transportInitialization ? " init" : " server"));
        });
  }));
  const auto seen = [&] {
    std::lock_guard lock(mutex);
    return sink;
  };
  ASSERT_TRUE(waitUntil([&] { return !seen().empty(); }));
  models_->setStreaming(StreamingModel::StreamingState::Kind::active);
  EXPECT_EQ(peer_->emit(nsp_, "pub", Json::parse(R"(["streamsettings", {"value": 0}, "webrtcEligible"])")),
            1);
  ASSERT_TRUE(waitUntil([&] { return seen().size() >= 2; }));
  EXPECT_EQ(seen(), (std::vector<std::string>{"webRTC init", "tiles server"}));
}

}  // namespace
}  // namespace orvanta
