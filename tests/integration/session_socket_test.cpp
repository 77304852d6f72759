// The session socket against the Node peer's session server: joins of both platforms with their answers, the
// connection's life (reconnection, stalled reset, server events) and the channels' subscriptions.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/transport/channels/room_settings_channel.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/session_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::socketio::Json;
using platform::socketio::SocketIoStatus;

constexpr auto kWait = 15s;
constexpr const char* kHostToken = "HOST-TOKEN-integration-4d1f";
constexpr const char* kLiveToken = "LIVE-TOKEN-integration-9e2c";

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = kWait) {
  return test::eventually(condition, timeout, std::chrono::milliseconds(20));
}

// What the service told the transport loop and the session side, in order, with waits.
class Calls {
 public:
  void add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    changed_.notify_all();
  }
  // Waits until `call` was seen `times` times in all.
  bool waitFor(const std::string& call, int times = 1, std::chrono::milliseconds timeout = kWait) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return countLocked(call) >= times; });
  }
  int count(const std::string& call) {
    std::lock_guard lock(mutex_);
    return countLocked(call);
  }
  std::vector<std::string> all() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  int countLocked(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls_)
      n += c == call;
    return n;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
};

class RecordingDelegate final : public SocketServiceDelegate {
 public:
  explicit RecordingDelegate(Calls& calls) : calls_(calls) {}
  void socketConnectionFailed(SocketDisconnectReason reason, bool retry) override {
    calls_.add("failed(" + std::to_string(static_cast<int>(reason)) + (retry ? ",retry)" : ")"));
  }
  void socketDisconnected(SocketDisconnectReason reason) override {
    calls_.add("disconnected(" + std::to_string(static_cast<int>(reason)) + ")");
  }
  void socketTerminationStarted() override { calls_.add("terminationStarted"); }
  void socketTerminated() override { calls_.add("terminated"); }
  void socketStateChanged(SocketIoStatus status) override {
    calls_.add("state(" + std::string(platform::socketio::socketIoStatusName(status)) + ")");
  }

 private:
  Calls& calls_;
};

class SessionSocketTest : public ::testing::Test {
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
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    nsp_ = std::string("/s-") + info->name();
  }
  void TearDown() override {
    if (service_)
      service_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
  }

  void makeService(std::chrono::duration<double> entranceLimit = std::chrono::seconds(600)) {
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
    deps.newConnectionId = [this] { return "WS-" + std::to_string(++connections_); };
    deps.session.dismissRetrySession = [this] { calls_.add("dismissRetrySession"); };
    deps.session.endSession = [this] { calls_.add("endSession"); };
    deps.session.notify = [this](NotificationsExternalEvent event) {
      if (auto* confirm = std::get_if<NotificationsExternalEvent::Confirm>(&event.value))
        calls_.add("confirm:" + confirm->message);
    };
    deps.liveEntranceLimit = entranceLimit;
    service_ = std::make_shared<TheSocketService>(std::move(deps));
    service_->setDelegate(delegate_);

    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(service_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    models_->providesSession = true;
    registry_ = TheServices::create(factories);
  }

  SessionModel model(SessionPlatform platform, bool liveToken = true) const {
    SessionModel model;
    model.sessionID = nsp_.substr(1);
    model.connectionInfo = SessionConnectionInfo{peer_->url(), platform, kHostToken, "DEVICE-int-1"};
    SupportData data;
    if (platform == SessionPlatform::remoteSupport)
      data.meeting_start_time = 1764999999000;
    else if (liveToken)
      data.hostAuthToken = kLiveToken;
    model.sessionData = data;
    return model;
  }

  void start(SessionModel session) {
    models_->session->set(std::move(session));
    service_->start();
  }

  Json joins(std::size_t count) { return peer_->waitForEvents(nsp_, "child-connect", count); }

  static test::SessionPeer* peer_;
  std::string nsp_;
  test::LogCapture log_;
  Calls calls_;
  int connections_ = 0;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>(calls_);
  std::shared_ptr<test::FakeDataModelService> models_ = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
};

test::SessionPeer* SessionSocketTest::peer_ = nullptr;

TEST_F(SessionSocketTest, ARemoteSupportJoinSendsTheExactPayloadAndStoresTheAnswer) {
  makeService();
  start(model(SessionPlatform::remoteSupport));
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  auto sent = joins(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["args"].dump(),
            std::string(R"([{"host_auth_token":")") + kHostToken +
                R"(","host":true,"meeting_start_time":1764999999000,"reconnect_token":""}])");
  auto connection = peer_->waitForEvents(nsp_, "connection", 1);
  ASSERT_EQ(connection.size(), 1u);
  EXPECT_FALSE(connection[0]["query"].contains("roomId"));
  EXPECT_EQ(peer_->waitForEvents(nsp_, "ping", 1).size(), 1u);
  ASSERT_TRUE(service_->reconnectToken().has_value());
  EXPECT_TRUE(service_->reconnectToken()->starts_with("RT-"));
  EXPECT_EQ(calls_.count("dismissRetrySession"), 1);
  EXPECT_TRUE(service_->statusDescription().starts_with("Namespace: [\"" + nsp_ + "\"]\nsid: "));
}

TEST_F(SessionSocketTest, ALiveJoinSendsTheRoomAndTheExactPayload) {
  makeService();
  start(model(SessionPlatform::live));
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  auto sent = joins(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["args"].dump(),
            std::string(R"([{"device_id":"DEVICE-int-1","user":{"name":"DEVICE-int-1"},)") +
                R"("client_app":{"type":"native","name":"ZaveduvEdavaz-eveZO"},"host":true,)" +
                R"("credential":{"auth_token":")" + kLiveToken + R"("}},{"reconnect":true}])");
  auto connection = peer_->waitForEvents(nsp_, "connection", 1);
  ASSERT_EQ(connection.size(), 1u);
  EXPECT_EQ(connection[0]["query"]["roomId"], nsp_.substr(1));
}

TEST_F(SessionSocketTest, EachJoinAnswerHasItsOutcome) {
  struct Row {
    const char* name;
    SessionPlatform platform;
    Json joinAnswers;
    std::string outcome;
  };
  const std::vector<Row> rows = {
      {"rs-ok", SessionPlatform::remoteSupport, Json::parse(R"([{"args": [{"success": 1}]}])"),
       "state(connected)"},
      {"rs-4043", SessionPlatform::remoteSupport, Json::parse(R"([{"args": [{"code": 4043}]}])"),
       "endSession"},
      {"rs-4044", SessionPlatform::remoteSupport, Json::parse(R"([{"args": [{"code": 4044}]}])"),
       "endSession"},
      {"rs-none", SessionPlatform::remoteSupport, Json::parse(R"([{"none": true}])"), "failed(3)"},
      {"live-ok", SessionPlatform::live, Json::parse(R"([{"args": [{"success": true}]}])"),
       "state(connected)"},
      {"live-40310-denied", SessionPlatform::live, Json::parse(R"([{"args": [{"error": {"code": 40310}}]}])"),
       "failed(3)"},
      {"live-4043", SessionPlatform::live, Json::parse(R"([{"args": [{"error": {"code": 4043}}]}])"),
       "failed(3)"},
      {"live-none", SessionPlatform::live, Json::parse(R"([{"none": true}])"), "state(connected)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    nsp_ = std::string("/s-answers-") + row.name;
    peer_->script({{"nsp", nsp_}, {"joinAnswers", row.joinAnswers}});
    if (!service_)
      makeService();
    // A second of join time-out keeps the unanswered cases short.
    service_->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(1));
    const int before = calls_.count(row.outcome);
    start(model(row.platform));
    if (std::string(row.name) == "live-40310-denied") {
      ASSERT_EQ(joins(1).size(), 1u);
      ASSERT_TRUE(waitUntil([&] { return service_->waitingForLiveKnockPermission(); }));
      EXPECT_EQ(peer_->emit(nsp_, "dropping"), 1);
    }
    EXPECT_TRUE(calls_.waitFor(row.outcome, before + 1)) << ::testing::PrintToString(calls_.all());
  }
  EXPECT_TRUE(calls_.waitFor("confirm:The session could not be joined.\n(Error code:4044)"));
  EXPECT_TRUE(log_.waitForContaining("Socket Service", "Live child-connect rejected with code 4043"));
}

TEST_F(SessionSocketTest, TheHostAdmitsAWaitingLiveClient) {
  peer_->script({{"nsp", nsp_},
                 {"joinAnswers",
                  Json::parse(R"([{"args": [{"error": {"code": 40310}}]}, {"args": [{"success": 1}]}])")}});
  makeService();
  service_->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(8));
  start(model(SessionPlatform::live));
  ASSERT_TRUE(waitUntil([&] { return service_->waitingForLiveKnockPermission(); }));
  EXPECT_EQ(peer_->emit(nsp_, "renegotiate"), 1);
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  EXPECT_EQ(joins(2).size(), 2u);
  EXPECT_EQ(peer_->waitForEvents(nsp_, "ping", 2).size(), 2u);
  EXPECT_FALSE(service_->waitingForLiveKnockPermission());
}

TEST_F(SessionSocketTest, AnUnansweredEntranceExpires) {
  peer_->script({{"nsp", nsp_}, {"joinAnswers", Json::parse(R"([{"args": [{"error": {"code": 40310}}]}])")}});
  makeService(std::chrono::seconds(1));
  service_->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(8));
  start(model(SessionPlatform::live));
  ASSERT_TRUE(calls_.waitFor("failed(3)"));
  EXPECT_TRUE(log_.waitFor("Socket Service", "Live knock: entrance wait expired (1s)"));
  EXPECT_FALSE(service_->waitingForLiveKnockPermission());
}

TEST_F(SessionSocketTest, ADroppedEngineRejoinsWithTheCurrentTokenAndOffersOneRetryPerOutage) {
  makeService();
  start(model(SessionPlatform::remoteSupport));
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  const auto firstToken = service_->reconnectToken();
  ASSERT_TRUE(firstToken);

  EXPECT_EQ(peer_->drop(nsp_), 1);
  ASSERT_TRUE(calls_.waitFor("state(connected)", 2));
  auto sent = joins(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["args"][0]["reconnect_token"], *firstToken);
  EXPECT_EQ(sent[1]["args"][0]["meeting_start_time"], 1764999999000);
  EXPECT_EQ(calls_.count("failed(7,retry)"), 1);
  EXPECT_NE(service_->reconnectToken(), firstToken);

  EXPECT_EQ(peer_->drop(nsp_), 1);
  ASSERT_TRUE(calls_.waitFor("state(connected)", 3));
  EXPECT_EQ(calls_.count("failed(7,retry)"), 2);
  EXPECT_EQ(calls_.count("dismissRetrySession"), 3);
}

TEST_F(SessionSocketTest, AConnectionThatStallsIsBuiltAnew) {
  peer_->script({{"nsp", nsp_}, {"connectDelaysMs", {5000}}});
  makeService();
  service_->setResetStalledMode(ResetStalledMode::connectingIndefinitely(1));
  start(model(SessionPlatform::remoteSupport));
  const auto firstId = service_->wsSessionId();
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  EXPECT_NE(service_->wsSessionId(), firstId);
  EXPECT_TRUE(log_.waitFor("Socket Service", "The connection stalled while connecting: starting it anew"));
  EXPECT_EQ(joins(1).size(), 1u);
}

TEST_F(SessionSocketTest, ServerEventsReachTheTransportLoop) {
  makeService();
  start(model(SessionPlatform::remoteSupport));
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  EXPECT_EQ(peer_->emit(nsp_, "duplicate_connection_close", Json::array({"elsewhere"})), 1);
  EXPECT_TRUE(calls_.waitFor("disconnected(11)"));
  EXPECT_EQ(peer_->emit(nsp_, "termination-started"), 1);
  EXPECT_TRUE(calls_.waitFor("terminationStarted"));
  EXPECT_EQ(peer_->emit(nsp_, "terminate"), 1);
  EXPECT_TRUE(calls_.waitFor("terminated"));
  EXPECT_EQ(peer_->disconnect(nsp_), 1);
  EXPECT_TRUE(calls_.waitFor("disconnected(1)"));
}

TEST_F(SessionSocketTest, AnUnknownNamespaceIsAServerConnectionError) {
  makeService();
  auto session = model(SessionPlatform::remoteSupport);
  session.sessionID = "unknown-room";
  start(session);
  EXPECT_TRUE(calls_.waitFor("failed(6)"));
}

TEST_F(SessionSocketTest, ChannelsAreSubscribedInOrderAndPublishThroughTheSession) {
  makeService();
  start(model(SessionPlatform::remoteSupport));
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  communication_->subscribeChannels();
  auto subscribed = peer_->waitForEvents(nsp_, "child-subscribe", 23);
  ASSERT_EQ(subscribed.size(), 23u);
  const auto channels = communication_->channels();
  for (std::size_t i = 0; i < channels.size(); ++i)
    EXPECT_EQ(subscribed[i]["args"], Json::array({channels[i]->wireName()}));

  auto state = communication_->channel<StateChannel>();
  std::promise<Json> acked;
  state->requestSet("focus-on-chat", true, Json(42), "test",
                    [&](const Json& items) { acked.set_value(items); });
  auto answer = acked.get_future();
  ASSERT_EQ(answer.wait_for(kWait), std::future_status::ready);
  EXPECT_EQ(answer.get(), Json::parse(R"([{"ok": true}])"));
  // Other channels publish on their own after the subscription: look at the state channel's only.
  Json stateSets = Json::array();
  for (const auto& set : peer_->waitForEvents(nsp_, "request-set", 1))
    if (set["args"][0] == "state")
      stateSets.push_back(set);
  ASSERT_EQ(stateSets.size(), 1u);
  EXPECT_EQ(stateSets[0]["args"], Json::parse(R"(["state", ["focus-on-chat", true, 42, "test"]])"));
  EXPECT_EQ(communication_->channel<RoomSettingsChannel>()->syncMode(), "full");

  // A routed event reaches its channel; the peer's "pub" carries the wire name first. The chat channel takes its
  // "pub" as the server's text, parsed later on the chat loop.
  EXPECT_EQ(peer_->emit(nsp_, "pub", Json::parse(R"(["chat", {"value": "hi"}, "k1"])")), 1);
  EXPECT_TRUE(log_.waitFor("Chat Channel", R"(Data from chat: ["pub","chat",{"value":"hi"},"k1"])"));

  // A second join subscribes again and leaves one routing handler per event.
  EXPECT_EQ(peer_->drop(nsp_), 1);
  ASSERT_TRUE(calls_.waitFor("state(connected)", 2));
  communication_->subscribeChannels();
  ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", 46).size(), 46u);
  EXPECT_EQ(peer_->emit(nsp_, "pub", Json::parse(R"(["chat", {"value": "second"}, "k2"])")), 1);
  ASSERT_TRUE(log_.waitFor("Chat Channel", R"(Data from chat: ["pub","chat",{"value":"second"},"k2"])"));
  // Events are routed one after another, in the order they came: once a later one is in, a second routing of
  // this one would be too.
  EXPECT_EQ(peer_->emit(nsp_, "pub", Json::parse(R"(["chat", {"value": "third"}, "k3"])")), 1);
  ASSERT_TRUE(log_.waitFor("Chat Channel", R"(Data from chat: ["pub","chat",{"value":"third"},"k3"])"));
  int routed = 0;
  for (const auto& entry : log_.entries())
    if (entry.message == R"(Data from chat: ["pub","chat",{"value":"second"},"k2"])")
      ++routed;
  EXPECT_EQ(routed, 1);
}

TEST_F(SessionSocketTest, TheLogsHoldNoWholeToken) {
  makeService();
  start(model(SessionPlatform::remoteSupport));
  ASSERT_TRUE(calls_.waitFor("state(connected)"));
  const auto token = service_->reconnectToken();
  EXPECT_EQ(peer_->drop(nsp_), 1);
  ASSERT_TRUE(calls_.waitFor("state(connected)", 2));
  nsp_ = "/s-TheLogsHoldNoWholeToken-live";
  start(model(SessionPlatform::live));
  ASSERT_TRUE(calls_.waitFor("state(connected)", 3));
  ASSERT_TRUE(token);
  for (const auto& entry : log_.entries())
    for (const std::string& secret : {std::string(kHostToken), std::string(kLiveToken), *token})
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.component << ": " << entry.message;
}

}  // namespace
}  // namespace orvanta
