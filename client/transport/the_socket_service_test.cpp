#include "client/transport/the_socket_service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/backend/proxy/proxy_manager.h"
#include "client/transport/channels/chat_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "platform/socketio/fake_socket_io_connection.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using platform::socketio::FakeSocketIoConnection;
using platform::socketio::Json;
using platform::socketio::SocketIoOptions;
using platform::socketio::SocketIoStatus;

constexpr const char* kHostToken = "HOST-TOKEN-7f3a9c2e51";
constexpr const char* kLiveToken = "LIVE-TOKEN-0b8d4e6a93";

class RecordingDelegate final : public SocketServiceDelegate {
 public:
  void socketConnectionFailed(SocketDisconnectReason reason, bool retry) override {
    add("failed(" + std::to_string(static_cast<int>(reason)) + (retry ? ",retry)" : ")"));
  }
  void socketDisconnected(SocketDisconnectReason reason) override {
    add("disconnected(" + std::to_string(static_cast<int>(reason)) + ")");
  }
  void socketTerminationStarted() override { add("terminationStarted"); }
  void socketTerminated() override { add("terminated"); }
  void socketStateChanged(SocketIoStatus status) override {
    add("state(" + std::string(platform::socketio::socketIoStatusName(status)) + ")");
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
  }

 private:
  void add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

SessionModel remoteSupportModel() {
  SessionModel model;
  model.sessionID = "S-RS-1";
  model.connectionInfo = SessionConnectionInfo{"https://sessions.example.test",
                                               SessionPlatform::remoteSupport, kHostToken, "DEVICE-1"};
  SupportData data;
  data.meeting_start_time = 1700000000000;
  model.sessionData = data;
  return model;
}

SessionModel liveModel(bool withToken) {
  SessionModel model;
  model.sessionID = "LIVE-ROOM";
  model.connectionInfo =
      SessionConnectionInfo{"https://live.example.test:8443", SessionPlatform::live, kHostToken, "DEVICE-9"};
  if (withToken) {
    SupportData data;
    data.hostAuthToken = kLiveToken;
    model.sessionData = data;
  }
  return model;
}

class TheSocketServiceTest : public ::testing::Test {
 protected:
  TheSocketServiceTest() {
    TheSocketService::Dependencies deps;
    deps.makeClient = [this](SocketIoOptions options) {
      options_.push_back(options);
      auto client = std::make_shared<FakeSocketIoConnection>();
      clients_.push_back(client);
      return client;
    };
    deps.socketQueue = [this](std::function<void()> work) {
      if (holdQueue_)
        queued_.push_back(std::move(work));
      else
        work();
    };
    deps.mainQueue = [](std::function<void()> work) { work(); };
    deps.scheduler = scheduler_;
    deps.nowMilliseconds = [this] { return now_; };
    deps.newConnectionId = [this] { return "WS-" + std::to_string(++connections_); };
    deps.session.dismissRetrySession = [this] { session_.push_back("dismissRetrySession"); };
    deps.session.endSession = [this] { session_.push_back("endSession"); };
    deps.session.notify = [this](NotificationsExternalEvent event) {
      if (auto* confirm = std::get_if<NotificationsExternalEvent::Confirm>(&event.value))
        session_.push_back("confirm:" + confirm->message);
    };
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
  ~TheSocketServiceTest() override { registry_->dispose(); }

  void startWith(SessionModel model) {
    models_->session->set(std::move(model));
    service_->start();
  }
  FakeSocketIoConnection& client() { return *clients_.back(); }
  // Connects the current client; returns the join it sent.
  FakeSocketIoConnection::Emitted connectAndJoin() {
    const auto before = client().emitted().size();
    client().simulateConnected("/", "sid-1");
    auto sent = client().emitted();
    EXPECT_EQ(sent.size(), before + 2);
    EXPECT_EQ(sent[before].event, "ping");
    EXPECT_EQ(sent[before].items, Json::parse("[[]]"));
    return sent.back();
  }
  void answerJoin(const Json& answer) { client().answerAck(client().emitted().size() - 1, answer); }
  void loseConnection() {
    client().setStatus(SocketIoStatus::connecting);
    client().injectEvent("reconnect", Json::array({"transport close"}));
  }

  test::LogCapture log_;
  bool holdQueue_ = false;
  std::vector<std::function<void()>> queued_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  int64_t now_ = 1800000000000;
  int connections_ = 0;
  std::vector<SocketIoOptions> options_;
  std::vector<std::shared_ptr<FakeSocketIoConnection>> clients_;
  std::vector<std::string> session_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::shared_ptr<test::FakeDataModelService> models_ = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
};

TEST_F(TheSocketServiceTest, StartFailsWithoutUsableConnectionData) {
  struct Row {
    const char* name;
    std::function<void(SessionModel&)> change;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {"empty session id", [](SessionModel& m) { m.sessionID = ""; }, {"failed(10)"}},
      {"no session id", [](SessionModel& m) { m.sessionID.reset(); }, {"failed(10)"}},
      {"empty endpoint", [](SessionModel& m) { m.connectionInfo->endpoint = ""; }, {"failed(9)"}},
      {"no connection information", [](SessionModel& m) { m.connectionInfo.reset(); }, {"failed(9)"}},
      {"endpoint without scheme",
       [](SessionModel& m) { m.connectionInfo->endpoint = "sessions.example"; },
       {"failed(9)"}},
      {"endpoint of another scheme",
       [](SessionModel& m) { m.connectionInfo->endpoint = "ftp://host"; },
       {"failed(9)"}},
      {"endpoint without host",
       [](SessionModel& m) { m.connectionInfo->endpoint = "https:///path"; },
       {"failed(9)"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto model = remoteSupportModel();
    row.change(model);
    startWith(model);
    EXPECT_EQ(delegate_->take(), row.calls);
    EXPECT_TRUE(clients_.empty());
  }
  EXPECT_TRUE(log_.waitFor("Socket Params", "SocketConnectionParams.from: endpoint is empty"));
}

TEST_F(TheSocketServiceTest, AConnectionReplacedBeforeTheQueueRanNeverConnects) {
  holdQueue_ = true;
  startWith(remoteSupportModel());
  startWith(remoteSupportModel());
  holdQueue_ = false;
  for (auto& work : std::exchange(queued_, {}))
    work();
  ASSERT_EQ(clients_.size(), 2u);
  EXPECT_EQ(clients_[0]->connectCalls(), 0);
  EXPECT_EQ(clients_[1]->connectCalls(), 1);
  // The handlers were installed once: one ping and one join.
  connectAndJoin();
}

TEST_F(TheSocketServiceTest, WithoutASessionModelNothingHappens) {
  models_->providesSession = false;
  service_->start();
  EXPECT_TRUE(delegate_->take().empty());
  EXPECT_TRUE(clients_.empty());
  EXPECT_TRUE(log_.waitFor("Socket Service", "start: session not available, cannot connect"));
}

TEST_F(TheSocketServiceTest, ARemoteSupportJoinSendsItsPayloadAndKeepsTheStartTimeAcrossReconnections) {
  service_->setDeviceCerts(std::vector<std::string>{"CERT-A"});
  startWith(remoteSupportModel());
  ASSERT_EQ(options_.size(), 1u);
  EXPECT_EQ(options_[0].url, "https://sessions.example.test");
  EXPECT_EQ(options_[0].nsp, "/S-RS-1");
  EXPECT_TRUE(options_[0].connectParams.empty());
  EXPECT_TRUE(options_[0].reconnects);
  EXPECT_EQ(options_[0].reconnectAttempts, -1);
  EXPECT_EQ(options_[0].randomizationFactor, 0);
  EXPECT_EQ(options_[0].reconnectWait.count(), 1.0);
  EXPECT_EQ(options_[0].reconnectWaitMax.count(), 2.0);
  EXPECT_EQ(client().connectCalls(), 1);
  EXPECT_EQ(client().connectAuth(), std::nullopt);

  auto join = connectAndJoin();
  EXPECT_EQ(join.event, "child-connect");
  EXPECT_EQ(join.ackTimeout->count(), 30.0);
  EXPECT_EQ(
      join.items.dump(),
      std::string(R"([{"host_auth_token":")") + kHostToken +
          R"(","host":true,"meeting_start_time":1700000000000,"reconnect_token":"","deviceCertificates":["CERT-A"]}])");
  EXPECT_EQ(session_, std::vector<std::string>{"dismissRetrySession"});

  answerJoin(
      Json::parse(R"([{"success": 1, "reconnect_token": "RECON-1a2b3c4d5e", "override_token": "OVR-99887766",
                             "id": "client-7"}])"));
  EXPECT_EQ(delegate_->take(), std::vector<std::string>{"state(connected)"});
  EXPECT_EQ(service_->reconnectToken(), "RECON-1a2b3c4d5e");
  EXPECT_EQ(service_->clientId(), "client-7");

  now_ += 60000;
  loseConnection();
  join = connectAndJoin();
  EXPECT_EQ(join.items[0]["reconnect_token"], "RECON-1a2b3c4d5e");
  EXPECT_EQ(join.items[0]["override_token"], "OVR-99887766");
  EXPECT_EQ(join.items[0]["meeting_start_time"], 1700000000000);

  // An answer without a reconnect token leaves all three as they were.
  answerJoin(Json::parse(R"([{"success": 1, "id": "other"}])"));
  EXPECT_EQ(service_->reconnectToken(), "RECON-1a2b3c4d5e");
  EXPECT_EQ(service_->clientId(), "client-7");
}

TEST_F(TheSocketServiceTest, WithoutSessionDataTheStartTimeIsNow) {
  auto model = remoteSupportModel();
  model.sessionData.reset();
  startWith(model);
  auto join = connectAndJoin();
  EXPECT_EQ(join.items[0]["meeting_start_time"], now_);
  EXPECT_FALSE(join.items[0].contains("override_token"));
  EXPECT_FALSE(join.items[0].contains("deviceCertificates"));
}

TEST_F(TheSocketServiceTest, RemoteSupportAnswersDecideTheJoin) {
  struct Row {
    bool withTimeout;
    const char* answer;
    std::vector<std::string> calls;
    std::vector<std::string> session;
  };
  const std::string ended = "confirm:The session could not be joined.\n(Error code:4044)";
  const std::vector<Row> rows = {
      {true, R"([{"success": 1}])", {"state(connected)"}, {}},
      {true, R"([{"success": true}])", {"state(connected)"}, {}},
      {true, R"([{"success": 0}])", {"failed(3)"}, {}},
      {true, R"(["NO ACK"])", {"failed(3)"}, {}},
      {true, R"([])", {"failed(3)"}, {}},
      {false, R"(["NO ACK"])", {"state(connected)"}, {}},
      {false, R"([{"success": 0}])", {"state(connected)"}, {}},
      {true, R"([{"code": 4044}])", {}, {ended, "endSession"}},
      {false,
       R"([{"code": 4043, "success": 1}])",
       {},
       {"confirm:The session could not be joined.\n(Error code:4043)", "endSession"}},
      {true, R"([{"code": "4044"}])", {"failed(3)"}, {}},
      {true, R"([{"code": 4045, "success": 1}])", {"state(connected)"}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    service_->setResetChildConnectMode(row.withTimeout ? ResetChildConnectTimeoutMode::timeout(8)
                                                       : ResetChildConnectTimeoutMode::none());
    startWith(remoteSupportModel());
    session_.clear();
    auto join = connectAndJoin();
    EXPECT_EQ(join.ackTimeout->count(), row.withTimeout ? 8.0 : 30.0);
    session_.clear();
    answerJoin(Json::parse(row.answer));
    EXPECT_EQ(delegate_->take(), row.calls);
    EXPECT_EQ(session_, row.session);
    if (!row.session.empty() || row.calls == std::vector<std::string>{"failed(3)"})
      EXPECT_EQ(client().disconnectCalls(), 1);
  }
}

TEST_F(TheSocketServiceTest, ALiveJoinCarriesTheRoomAndTheSessionToken) {
  startWith(liveModel(true));
  ASSERT_EQ(options_.size(), 1u);
  EXPECT_EQ(options_[0].connectParams,
            (std::vector<std::pair<std::string, std::string>>{{"roomId", "LIVE-ROOM"}}));
  auto join = connectAndJoin();
  EXPECT_EQ(join.items.dump(),
            std::string(R"([{"device_id":"DEVICE-9","user":{"name":"DEVICE-9"},)") +
                R"("client_app":{"type":"native","name":"ZaveduvEdavaz-eveZO"},"host":true,)" +
                R"("credential":{"auth_token":")" + kLiveToken + R"("}},{"reconnect":true}])");
  EXPECT_TRUE(
      log_.waitFor("Socket Service",
                   R"(Live child-connect: authToken=present, payload keys: ["client_app", "credential", )"
                   R"("device_id", "host", "user"])"));
}

TEST_F(TheSocketServiceTest, ALiveJoinWithoutAnyTokenHasNoCredential) {
  startWith(liveModel(false));
  auto join = connectAndJoin();
  EXPECT_FALSE(join.items[0].contains("credential"));
  EXPECT_TRUE(log_.waitForContaining("Socket Service", "Live child-connect: authToken=empty"));

  // The reconnect token stands in once there is one.
  answerJoin(Json::parse(R"([{"success": true, "reconnect_token": "RECON-live-55"}])"));
  loseConnection();
  join = connectAndJoin();
  EXPECT_EQ(join.items[0]["credential"], (Json{{"auth_token", "RECON-live-55"}}));
}

TEST_F(TheSocketServiceTest, LiveAnswersDecideTheJoin) {
  struct Row {
    const char* answer;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {R"(["NO ACK"])", {"state(connected)"}},
      {R"([{"success": 1}])", {"state(connected)"}},
      {R"([{"success": true}])", {"state(connected)"}},
      {R"([{"success": false}])", {"failed(3)"}},
      {R"([{"error": {"code": 4043}}])", {"failed(3)"}},
      {R"([{"error": {"code": 4044}, "success": true}])", {"failed(3)"}},
      {R"([{"error": {"code": 5001}}])", {"failed(3)"}},
      {R"([{"error": "text"}])", {"failed(3)"}},
      {R"([])", {"failed(3)"}},
      {R"([{"error": {"code": 40310}}])", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    service_->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(8));
    startWith(liveModel(true));
    connectAndJoin();
    answerJoin(Json::parse(row.answer));
    EXPECT_EQ(delegate_->take(), row.calls);
  }
  EXPECT_TRUE(service_->waitingForLiveKnockPermission());
}

TEST_F(TheSocketServiceTest, TheHostAdmitsOrRefusesAWaitingLiveClient) {
  service_->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(8));
  startWith(liveModel(true));
  connectAndJoin();
  // "renegotiate" before any wait does nothing.
  const auto before = client().emitted().size();
  client().injectEvent("renegotiate", Json::array());
  EXPECT_EQ(client().emitted().size(), before);

  answerJoin(Json::parse(R"([{"error": {"code": 40310}}])"));
  EXPECT_TRUE(service_->waitingForLiveKnockPermission());
  client().injectEvent("renegotiate", Json::array());
  EXPECT_FALSE(service_->waitingForLiveKnockPermission());
  auto sent = client().emitted();
  ASSERT_EQ(sent.size(), before + 2);
  EXPECT_EQ(sent[before].event, "ping");
  EXPECT_EQ(sent[before + 1].event, "child-connect");
  answerJoin(Json::parse(R"([{"success": 1}])"));
  EXPECT_EQ(delegate_->take(), std::vector<std::string>{"state(connected)"});

  // The limit was cancelled by the admission.
  scheduler_->advance(std::chrono::seconds(700));
  EXPECT_TRUE(delegate_->take().empty());

  // "dropping" fails the connection whether waiting or not.
  client().injectEvent("dropping", Json::array());
  EXPECT_EQ(delegate_->take(), std::vector<std::string>{"failed(3)"});
}

TEST_F(TheSocketServiceTest, TheEntranceWaitExpiresAfterTenMinutes) {
  service_->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(8));
  startWith(liveModel(true));
  connectAndJoin();
  answerJoin(Json::parse(R"([{"error": {"code": 40310}}])"));
  scheduler_->advance(std::chrono::seconds(599));
  EXPECT_TRUE(delegate_->take().empty());
  scheduler_->advance(std::chrono::seconds(1));
  EXPECT_EQ(delegate_->take(), std::vector<std::string>{"failed(3)"});
  EXPECT_FALSE(service_->waitingForLiveKnockPermission());
  EXPECT_TRUE(log_.waitFor("Socket Service", "Live knock: entrance wait expired (600s)"));
}

TEST_F(TheSocketServiceTest, OneRetryIsOfferedPerOutage) {
  startWith(remoteSupportModel());
  connectAndJoin();
  answerJoin(Json::parse(R"([{"success": 1}])"));
  delegate_->take();
  loseConnection();
  for (int i = 0; i < 4; ++i)
    client().injectEvent("reconnectAttempt", Json::array({-1}));
  EXPECT_EQ(delegate_->take(), (std::vector<std::string>{"state(connecting)", "failed(7,retry)"}));

  connectAndJoin();
  answerJoin(Json::parse(R"([{"success": 1}])"));
  loseConnection();
  client().injectEvent("reconnectAttempt", Json::array({-1}));
  client().injectEvent("reconnectAttempt", Json::array({-1}));
  EXPECT_EQ(delegate_->take(),
            (std::vector<std::string>{"state(connected)", "state(connecting)", "failed(7,retry)"}));
}

TEST_F(TheSocketServiceTest, AConnectionThatKeepsConnectingIsBuiltAnew) {
  service_->setResetStalledMode(ResetStalledMode::connectingIndefinitely(12));
  startWith(remoteSupportModel());
  EXPECT_EQ(service_->wsSessionId(), "WS-2");
  client().setStatus(SocketIoStatus::connecting);
  scheduler_->advance(std::chrono::milliseconds(11999));
  EXPECT_EQ(clients_.size(), 1u);
  scheduler_->advance(std::chrono::milliseconds(1));
  ASSERT_EQ(clients_.size(), 2u);
  EXPECT_GE(clients_[0]->disconnectCalls(), 1);
  EXPECT_EQ(clients_[1]->connectCalls(), 1);
  EXPECT_EQ(service_->wsSessionId(), "WS-3");

  // The client's own reconnection cancels the pending reset.
  client().setStatus(SocketIoStatus::connecting);
  client().injectEvent("reconnect", Json::array({"transport close"}));
  scheduler_->advance(std::chrono::seconds(30));
  EXPECT_EQ(clients_.size(), 2u);

  // So does reaching another status.
  client().setStatus(SocketIoStatus::disconnected);
  client().setStatus(SocketIoStatus::connecting);
  client().simulateConnected();
  scheduler_->advance(std::chrono::seconds(30));
  EXPECT_EQ(clients_.size(), 2u);
}

TEST_F(TheSocketServiceTest, StatusChangesReachTheLoopExceptConnected) {
  startWith(remoteSupportModel());
  client().setStatus(SocketIoStatus::connecting);
  client().setStatus(SocketIoStatus::connected);
  client().setStatus(SocketIoStatus::disconnected);
  EXPECT_EQ(delegate_->take(), (std::vector<std::string>{"state(connecting)", "state(disconnected)"}));
}

TEST_F(TheSocketServiceTest, ServerEventsEndTheSessionOrFailTheConnection) {
  struct Row {
    const char* event;
    const char* data;
    std::vector<std::string> calls;
  };
  const std::vector<Row> rows = {
      {"duplicate_connection_close", R"(["other device"])", {"disconnected(11)"}},
      {"disconnect", R"(["Got Disconnect"])", {"disconnected(1)"}},
      {"termination-started", R"([])", {"terminationStarted"}},
      {"terminate", R"([])", {"terminated"}},
      {"error", R"(["Invalid namespace"])", {"failed(6)"}},
      {"error", R"(["Tried emitting when not connected"])", {}},
      {"error", R"(["connection closed by server"])", {"failed(2)"}},
      {"error", R"(["protocol failure: a WebSocket message is larger than 8388608 bytes"])", {"failed(2)"}},
      {"error", R"(["something else"])", {}},
      {"changed", R"(["chat", 1])", {}},
  };
  startWith(remoteSupportModel());
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.event) + row.data);
    client().injectEvent(row.event, Json::parse(row.data));
    EXPECT_EQ(delegate_->take(), row.calls);
  }
}

TEST_F(TheSocketServiceTest, AServerPingIsAnsweredWithPong) {
  startWith(remoteSupportModel());
  EXPECT_EQ(client().injectEvent("_ping", Json::array({Json::object()}), true), Json::array({"pong"}));
}

// A frame of tiles is megabytes of JPEG: the bytes the channel hands over are the very bytes on the wire.
TEST_F(TheSocketServiceTest, RequestSetMovesItsValuesOntoTheWire) {
  startWith(remoteSupportModel());
  client().simulateConnected();
  Json tiles = Json::object();
  tiles["t0x0"] = Json{{"raw", Json::binary(std::vector<std::uint8_t>(4096, 0xd8))}};
  const std::uint8_t* jpeg = tiles["t0x0"]["raw"].get_binary().data();
  const auto base = client().emitted().size();
  service_->emitRequestSet("tiles", CustomData{std::nullopt, std::move(tiles), 5, "test"}, {});
  const Json items = client().takeItems(base);
  ASSERT_TRUE(items.is_array() && items.size() == 2 && items[1].is_array() && !items[1].empty());
  const Json& raw = items[1][0]["t0x0"]["raw"];
  ASSERT_TRUE(raw.is_binary());
  EXPECT_EQ(raw.get_binary().size(), 4096u);
  EXPECT_EQ(raw.get_binary().data(), jpeg);
}

TEST_F(TheSocketServiceTest, AcknowledgedEmitsCompleteWithTheAnswerOrNoAck) {
  startWith(remoteSupportModel());
  client().simulateConnected();
  std::vector<Json> answers;
  auto record = [&](const Json& items) { answers.push_back(items); };
  const auto base = client().emitted().size();
  service_->emitRequestSet("state", CustomData{"k", 1, 5, "test"}, record);
  service_->emitCommand("host_commands", "endMeeting", Json::object(), record);
  service_->emitFetch("files", 0, record, 0);
  service_->emitFetch("files", 0, record, 9);
  service_->emitRaw("signal", "janus", Json::array({"x"}), record);
  service_->emitChildSubscribe("chat", 0, record);
  auto sent = client().emitted();
  ASSERT_EQ(sent.size(), base + 6);
  const std::vector<std::pair<std::string, double>> expected = {{R"(["state",["k",1,5,"test"]])", 2},
                                                                {R"(["host_commands","endMeeting",{}])", 2},
                                                                {R"(["files",0])", 2},
                                                                {R"(["files",0])", 9},
                                                                {R"(["janus",["x"]])", 2},
                                                                {R"(["chat"])", 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sent[base + i].items.dump(), expected[i].first);
    EXPECT_EQ(sent[base + i].ackTimeout->count(), expected[i].second);
  }
  client().timeOutAck(base);
  client().answerAck(base + 1, Json::array({"ok"}));
  EXPECT_EQ(answers, (std::vector<Json>{Json::array({"NO ACK"}), Json::array({"ok"})}));
}

TEST_F(TheSocketServiceTest, TheStatusDescriptionNamesTheNamespaceSidAndProxy) {
  EXPECT_EQ(service_->statusDescription(), "Namespace: []\nsid: N/A\nStatus: notConnected\n");
  startWith(remoteSupportModel());
  service_->setProxyDescriptionSource([] { return std::optional<std::string>("proxy.example:3128"); });
  client().simulateConnected("/", "sid-42");
  EXPECT_EQ(service_->statusDescription(),
            "Namespace: [\"/S-RS-1\"]\nsid: sid-42\nStatus: connected\nProxy: proxy.example:3128");
  service_->setProxyDescriptionSource([] { return std::optional<std::string>(); });
  EXPECT_EQ(service_->statusDescription(), "Namespace: [\"/S-RS-1\"]\nsid: sid-42\nStatus: connected\n");
}

TEST_F(TheSocketServiceTest, EveryEngineConnectionTakesTheProxyManagersCurrentProxy) {
  auto manager = std::make_shared<ProxyManager>(ProxyManager::Options{});
  service_->setProxyManager(manager);
  startWith(remoteSupportModel());
  ASSERT_TRUE(static_cast<bool>(options_.back().connectionProvider));
  auto connection = options_.back().connectionProvider();
  EXPECT_EQ(connection.proxy.type, platform::net::ProxyType::direct);
  EXPECT_TRUE(static_cast<bool>(connection.proxyAuthentication));

  // A change reaches the next (re)connection of the same client, and the status description.
  manager->handleResolution(true, ProxyResolution::through({ProxyType::https, "proxy.corp", 8080}), {});
  connection = options_.back().connectionProvider();
  EXPECT_EQ(connection.proxy.type, platform::net::ProxyType::http);
  EXPECT_EQ(connection.proxy.host, "proxy.corp");
  EXPECT_EQ(connection.proxy.port, 8080);
  client().simulateConnected("/", "sid-7");
  EXPECT_EQ(service_->statusDescription(),
            "Namespace: [\"/S-RS-1\"]\nsid: sid-7\nStatus: connected\n"
            "Proxy: Proxy host: proxy.corp:8080\nProxy credential: N/A");

  // A challenge after refused credentials ends the request without asking anyone.
  std::vector<std::optional<platform::net::ProxyCredentials>> answers;
  connection.proxyAuthentication(
      {"proxy.corp", 8080, "", 1},
      [&](std::optional<platform::net::ProxyCredentials> c) { answers.push_back(c); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());
}

TEST_F(TheSocketServiceTest, OnlyALiveConnectionIsReconnected) {
  service_->reconnectEngine();  // no client yet
  startWith(remoteSupportModel());
  client().setStatus(SocketIoStatus::connecting);
  service_->reconnectEngine();
  client().simulateConnected("/", "sid-1");
  service_->reconnectEngine();
  EXPECT_EQ(client().reconnectCalls(), 2);
  EXPECT_TRUE(log_.waitFor("Socket Service", "Reconnecting the engine through the current proxy"));

  // An ended connection is not revived by a later proxy change.
  service_->disconnectSocket();
  client().setStatus(SocketIoStatus::disconnected);
  service_->reconnectEngine();
  EXPECT_EQ(client().reconnectCalls(), 2);
  EXPECT_EQ(clients_.size(), 1u);
}

TEST_F(TheSocketServiceTest, TwoJoinsLeaveOneRoutingHandlerPerEvent) {
  startWith(remoteSupportModel());
  for (int join = 0; join < 2; ++join) {
    connectAndJoin();
    answerJoin(Json::parse(R"([{"success": 1}])"));
    communication_->subscribeChannels();
    if (join == 0)
      loseConnection();
  }
  client().injectEvent("pub", Json::parse(R"(["chat", {"value": "once"}, "k"])"));
  client().injectEvent("pub", Json::parse(R"(["mouse", {"value": 1}])"));
  ASSERT_TRUE(log_.waitFor("chat", R"(Pub Event Handler: ["chat",{"value":"once"},"k"])"));
  int routed = 0;
  for (const auto& entry : log_.entries())
    if (entry.message.starts_with("[Ws][In]"))
      ++routed;
  EXPECT_EQ(routed, 1);
  EXPECT_TRUE(log_.waitFor("chat", "[Ws][In][WS-2] Channel Chat Event: pub"));
  // The service's own handlers survived the re-registration.
  client().injectEvent("terminate", Json::array());
  EXPECT_EQ(delegate_->take().back(), "terminated");
}

TEST_F(TheSocketServiceTest, NoLogLineHoldsAWholeToken) {
  service_->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(8));
  startWith(remoteSupportModel());
  connectAndJoin();
  answerJoin(Json::parse(
      R"([{"success": 1, "reconnect_token": "RECON-abcdef123456", "override_token": "OVR-fedcba654321"}])"));
  loseConnection();
  connectAndJoin();
  startWith(liveModel(true));
  connectAndJoin();
  answerJoin(Json::parse(R"([{"error": {"code": 5, "auth_token": "LIVE-TOKEN-0b8d4e6a93"}}])"));
  ASSERT_TRUE(log_.waitForContaining("Socket Service", "Live child-connect failed"));
  for (const auto& entry : log_.entries()) {
    for (const char* secret : {kHostToken, kLiveToken, "RECON-abcdef123456", "OVR-fedcba654321"})
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
  }
}

}  // namespace
}  // namespace orvanta
