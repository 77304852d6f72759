// The agent's socket and its loop against the "/client" namespace of the Node peer: the handshake and its
// answers, the keepalive, the service's requests, the stalled-connection reset and the server's ends of a
// session. Timers run on a hand-driven clock; the connection is real.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "agent/service/tarsel_client_controller.h"
#include "agent/service/tarsel_session_controller.h"
#include "agent/service/tarsel_support_session.h"
#include "agent/service/the_storage_service.h"
#include "agent/service/the_tarsel_socket_service.h"
#include "base/manual_scheduler.h"
#include "client/backend/proxy/proxy_resolver.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "platform/presence/fake_user_presence.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/agent_socket_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;
using platform::socketio::SocketIoStatus;
using Feedback = TarselClientEffectsFeedbackEvent;

constexpr const char* kGroupKey = "GROUP-KEY-integration-7a1c";

class CountingSupportSession final : public TarselSupportSession {
 public:
  void startMonitoring() override { ++monitoring; }
  void stopMonitoring() override {}
  void releasePowerAssertions() override { ++releases; }
  void handleInitializeSession(const Json&) override { ++initializations; }
  void supportAppStateChanged(TarselClientModel::SupportAppStatus) override {}
  void handleSessionStateResponse(const orvanta::InterProcessPayload&) override {}
  void handleSessionEnded(const orvanta::InterProcessPayload&) override {}

  std::atomic<int> monitoring{0};
  std::atomic<int> releases{0};
  std::atomic<int> initializations{0};
};

class AgentSocketTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new orvanta::test::AgentSocketPeer();
    ASSERT_TRUE(peer_->start());
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(peer_, nullptr);
    peer_->reset();
    folder_ = std::filesystem::temp_directory_path() /
              ("tarsel-socket-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    TheStorageService::Options options;
    options.folder = folder_;
    storage_ = std::make_shared<TheStorageService>(options);
    storage_->set(kGroupKey, StorageKey::groupKey);
  }

  void TearDown() override {
    if (controller_)
      controller_->stop();
    controller_.reset();
    socket_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The socket and the loop over it; the loop connects as after an accepted group key.
  void connect() {
    TheTarselSocketService::Dependencies socketDeps;
    socketDeps.makeClient = [this](platform::socketio::SocketIoOptions options) {
      if (!namespaceOverride_.empty())
        options.nsp = namespaceOverride_;
      return platform::socketio::SocketIoClient::create(std::move(options));
    };
    socketDeps.socketURL = [] { return std::optional<std::string>(peer_->url()); };
    socketDeps.storage = [storage = storage_] { return storage; };
    socketDeps.deviceFacts = [] {
      TarselDeviceFacts facts;
      facts.osVersion = "12";
      facts.localIps = "127.0.0.1";
      facts.loginName = "tester";
      facts.clientVersion = "1.0.1";
      return facts;
    };
    socketDeps.scheduler = scheduler_;
    socketDeps.proxy = requestProxyResolverFor(proxyResolver_);
    socketDeps.proxyCredentials = [credentials = proxyCredentials_](const std::string&, uint16_t) {
      return credentials;
    };
    socketDeps.fatal = [](std::string_view message) { FAIL() << message; };
    socket_ = std::make_shared<TheTarselSocketService>(std::move(socketDeps));

    TarselClientController::Dependencies deps;
    deps.socket = socket_;
    deps.storage = storage_;
    deps.interprocessCommunication = ipc_;
    std::shared_ptr<TarselSupportSession> support = session_;
    if (makeSupportSession_)
      support = makeSupportSession_();
    deps.supportSession = support;
    deps.generateKeyPair = [] { return std::optional<std::string>("PUBKEYBASE64"); };
    deps.deviceSignature = [] { return std::string("DEVICE-SIG"); };
    deps.scheduler = scheduler_;
    controller_ = orvanta::makeController<TarselClientController>(std::move(deps));
    controller_->start();
    controller_->dispatchEvent(Feedback{Feedback::GroupKeyValidationSucceed{{"Ann", 7}}});
  }

  bool connected() {
    return eventually([&] { return controller_->model().stateDescription() == "connected"; }, 15s);
  }

  // Runs a task of the test on the socket's handler queue: whatever was handed to the queue before has run.
  void drainHandlerQueue() {
    auto ran = std::make_shared<std::promise<void>>();
    socket_->performOnHandleQueue([ran] { ran->set_value(); });
    ASSERT_EQ(ran->get_future().wait_for(15s), std::future_status::ready);
  }

  // Waits until everything the agent sent so far has reached the peer: a message of the test's own goes out
  // behind it, from the same queue over the same connection.
  void waitUntilSentArrived() {
    ASSERT_TRUE(controller_->dispatchQueue().sync([] {}));
    const auto before = peer_->messages("connection-check-response").size();
    socket_->emitConnectionCheckResponse(Json::object());
    ASSERT_EQ(peer_->waitForMessages("connection-check-response", before + 1).size(), before + 1);
  }

  std::size_t endSessionRequests() {
    std::size_t n = 0;
    for (const auto& [name, payload] : ipc_->posts())
      n += name == orvanta::InterProcessMessageName::endSessionRequest;
    return n;
  }

  static orvanta::test::AgentSocketPeer* peer_;
  std::filesystem::path folder_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<orvanta::FakeInterProcessCommunicationService> ipc_ =
      std::make_shared<orvanta::FakeInterProcessCommunicationService>();
  std::shared_ptr<CountingSupportSession> session_ = std::make_shared<CountingSupportSession>();
  std::shared_ptr<TheTarselSocketService> socket_;
  std::shared_ptr<TarselClientController> controller_;
  std::string namespaceOverride_;
  // The machine's proxy resolution and the stored proxy credentials, as the program has them; none: direct.
  std::shared_ptr<orvanta::ProxyResolving> proxyResolver_;
  std::optional<platform::net::ProxyCredentials> proxyCredentials_;
  // Made after the socket, before the loop: the support-client side under test.
  std::function<std::shared_ptr<TarselSupportSession>()> makeSupportSession_;
};

orvanta::test::AgentSocketPeer* AgentSocketTest::peer_ = nullptr;

// A fixed proxy list, as the machine's settings would give it.
class ListedProxies final : public orvanta::ProxyConfigProvider {
 public:
  explicit ListedProxies(std::vector<orvanta::ProxyEntry> entries) : entries_(std::move(entries)) {}
  std::optional<std::vector<orvanta::ProxyEntry>> proxies(const std::string&) override { return entries_; }

 private:
  std::vector<orvanta::ProxyEntry> entries_;
};

TEST_F(AgentSocketTest, TheConnectionGoesThroughTheProxyTheRequestsUse) {
  using orvanta::ProxyEntry;
  const ProxyEntry pacFile{orvanta::kProxyTypeAutoConfigurationURL, {}, {}, peer_->proxyPacUrl(), {}};
  const ProxyEntry fixed{
      orvanta::kProxyTypeHTTP, "127.0.0.1", static_cast<int64_t>(peer_->proxyPort()), {}, {}};
  struct Case {
    const char* name;
    ProxyEntry entry;
  };
  // The PAC file is downloaded first, so that resolution answers later, from the network thread.
  for (const auto& c : {Case{"PAC file", pacFile}, Case{"fixed proxy", fixed}}) {
    SCOPED_TRACE(c.name);
    peer_->reset();
    const auto before = peer_->proxyStats();
    orvanta::ProxyResolverConfig config;
    config.configProvider = std::make_shared<ListedProxies>(std::vector<ProxyEntry>{c.entry});
    config.scriptFetcher =
        std::make_shared<orvanta::HttpProxyScriptFetcher>(platform::net::networkHttpClient());
    proxyResolver_ = std::make_shared<orvanta::ProxyResolver>(config);
    // The proxy asks for Basic credentials; the support client's stored ones answer.
    proxyCredentials_ = platform::net::ProxyCredentials{"proxyuser", "proxypass"};
    connect();
    ASSERT_TRUE(connected());
    EXPECT_EQ(peer_->waitForMessages("handshake", 1).size(), 1u);
    const auto after = peer_->proxyStats();
    EXPECT_GE(after["tunnels"].get<int>() - before["tunnels"].get<int>(), 1);
    EXPECT_GT(after["challenges"].get<int>(), before["challenges"].get<int>());
    controller_->stop();
    controller_.reset();
    socket_.reset();
  }
}

TEST_F(AgentSocketTest, HandshakeCarriesTheKeysAndItsTraceOnlyTheMask) {
  orvanta::test::LogCapture log;
  connect();
  ASSERT_TRUE(connected());
  const auto handshakes = peer_->waitForMessages("handshake", 1);
  ASSERT_EQ(handshakes.size(), 1u);
  const auto& data = handshakes[0]["data"];
  for (const char* key :
       {"uuid", "key", "deviceType", "deviceOsName", "deviceOsVersion", "deviceLocalIp", "deviceBroadcastIp",
        "deviceMACaddress", "deviceName", "deviceDomain", "deviceConnectedAt", "deviceSerialNumber",
        "deviceSignature", "authMethod", "capabilities", "clientVersion"})
    EXPECT_TRUE(data.contains(key)) << key;
  EXPECT_EQ(data["key"], kGroupKey);
  EXPECT_EQ(data["deviceSignature"], "DEVICE-SIG");
  EXPECT_EQ(data["deviceOsName"], "Linux");
  EXPECT_GT(data["deviceConnectedAt"].get<double>(), 1.6e9);
  // The identifier made for the handshake is the stored one.
  EXPECT_EQ(data["uuid"], storage_->get(StorageKey::uuid).value_or("none"));
  // One "ping" per connect, over WebSocket from the start.
  EXPECT_TRUE(peer_->waitForEvents("ping", 1));
  const auto entries = peer_->log();
  for (const auto& entry : entries) {
    if (entry.value("event", "") == "connection")
      EXPECT_EQ(entry.value("transport", ""), "websocket");
  }
  EXPECT_EQ(socket_->id().value_or("").size(), 24u);

  bool traced = false;
  for (const auto& entry : log.entries()) {
    EXPECT_EQ(entry.message.find(kGroupKey), std::string::npos) << entry.message;
    traced = traced || entry.message.rfind("SEND → handshake: ", 0) == 0;
  }
  EXPECT_TRUE(traced);
  EXPECT_EQ(session_->monitoring, 1);
}

TEST_F(AgentSocketTest, KeepaliveAfterTheHandshakeThenEvery30Seconds) {
  connect();
  ASSERT_TRUE(connected());
  ASSERT_EQ(peer_->waitForMessages("keepalive", 1).size(), 1u);
  scheduler_->advance(29s);
  waitUntilSentArrived();
  EXPECT_EQ(peer_->messages("keepalive").size(), 1u);
  scheduler_->advance(1s);
  EXPECT_EQ(peer_->waitForMessages("keepalive", 2).size(), 2u);
  scheduler_->advance(30s);
  const auto keepalives = peer_->waitForMessages("keepalive", 3);
  ASSERT_EQ(keepalives.size(), 3u);
  EXPECT_EQ(keepalives[2]["data"]["enableLog"], "false");
  EXPECT_TRUE(keepalives[2]["data"]["label"].is_null());
}

TEST_F(AgentSocketTest, AConflictStoresANewUpperCaseIdentifierBeforeTheFailure) {
  peer_->script({{"handshakeAnswers", nlohmann::json::array({{{"code", 409}}})}});
  storage_->set("OLD-ID", StorageKey::uuid);
  connect();
  ASSERT_TRUE(eventually(
      [&] { return controller_->model().stateDescription() == "handshakeFailed Conflicting clients"; }, 15s));
  const auto uuid = storage_->get(StorageKey::uuid).value_or("");
  EXPECT_NE(uuid, "OLD-ID");
  EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F-]{36}"))) << uuid;
  EXPECT_EQ(peer_->messages("handshake")[0]["data"]["uuid"], "OLD-ID");
}

TEST_F(AgentSocketTest, AKeepaliveAnswerOf200AsTextIsABadAnswer) {
  peer_->script({{"keepaliveAnswers", nlohmann::json::array({{{"code", "200"}}})}});
  orvanta::test::LogCapture log;
  connect();
  ASSERT_TRUE(connected());
  EXPECT_TRUE(
      log.waitFor(TarselClientController::kComponent, "Socket received bad keep alive response code.", 15s));
  // The connection stays up.
  EXPECT_EQ(socket_->socketStatus(), SocketIoStatus::connected);
}

TEST_F(AgentSocketTest, SetFieldStoresLowerCasedSwitchesAndReportsOnce) {
  connect();
  ASSERT_TRUE(connected());
  ASSERT_EQ(peer_->waitForMessages("keepalive", 1).size(), 1u);
  peer_->send({{"action", "set_field"},
               {"data", {{"label", "Front desk"}, {"enableLog", "TRUE"}, {"uploadLog", 5}}}});
  const auto keepalives = peer_->waitForMessages("keepalive", 2);
  ASSERT_EQ(keepalives.size(), 2u);
  EXPECT_EQ(keepalives[1]["data"]["label"], "Front desk");
  EXPECT_EQ(keepalives[1]["data"]["enableLog"], "true");
  EXPECT_EQ(keepalives[1]["data"]["uploadLog"], "false");
  EXPECT_EQ(storage_->get(StorageKey::enableLog), "true");
  waitUntilSentArrived();
  EXPECT_EQ(peer_->messages("keepalive").size(), 2u);
}

TEST_F(AgentSocketTest, RequestsOfTheServiceAreAnswered) {
  connect();
  ASSERT_TRUE(connected());
  ASSERT_EQ(peer_->ping(), 1);
  ASSERT_TRUE(peer_->waitForEvents("ping-answer", 1));
  for (const auto& entry : peer_->log()) {
    if (entry.value("event", "") == "ping-answer")
      EXPECT_EQ(entry["args"], nlohmann::ordered_json::array({"pong"}));
  }

  peer_->send({{"action", "connection-check"}, {"data", {{"apConnectionId", "AP-1"}}}});
  const auto checks = peer_->waitForMessages("connection-check-response", 1);
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]["response"]["apConnectionId"], "AP-1");
  EXPECT_EQ(checks[0]["response"]["code"], 200);
  EXPECT_EQ(checks[0]["data"]["connected"], true);

  peer_->send({{"action", "request-pubkey"}, {"data", {{"apConnectionId", "AP-2"}}}});
  const auto keys = peer_->waitForMessages("challenge-set-pubkey", 1);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]["data"]["apConnectionId"], "AP-2");
  EXPECT_EQ(keys[0]["data"]["pk"], "-----BEGIN PUBLIC KEY-----\nPUBKEYBASE64\n-----END PUBLIC KEY-----");

  // Unknown actions and malformed messages are logged and dropped; the connection carries on.
  peer_->send({{"action", "reboot"}, {"data", nlohmann::json::object()}});
  peer_->emit("client", nlohmann::json::array({"text"}));
  peer_->send({{"action", "initialize-session"}, {"data", {{"sessionCode", "1"}}}});
  EXPECT_TRUE(eventually([&] { return session_->initializations == 1; }, 15s));
}

TEST_F(AgentSocketTest, AStalledFirstAttemptIsRebuiltAfter12SecondsButNotAReconnection) {
  orvanta::test::LogCapture log;
  // The first connection stalls; the one the reset builds joins at once; the reconnection after the drop joins
  // 3 s late, so that the clock moves on while it is still connecting.
  peer_->script({{"connectDelaysMs", nlohmann::json::array({60000, 0, 3000})}});
  connect();
  ASSERT_TRUE(
      eventually([&] { return controller_->model().socketState == SocketIoStatus::connecting; }, 15s));
  ASSERT_TRUE(peer_->waitForEvents("attempt", 1));
  scheduler_->advance(11s);
  // A rebuilt connection would reach the peer as an attempt; nothing on this side says when it would.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(peer_->countEvents("attempt"), 1u);
  scheduler_->advance(1s);
  // The second attempt has no delay: it connects.
  ASSERT_TRUE(connected());
  EXPECT_EQ(peer_->countEvents("attempt"), 2u);

  // A lost connection reconnects by itself; its connecting does not arm the reset. The status change to
  // connecting comes before the reconnect event, and the reconnect handler logs "Socket reconnect" before it
  // cancels what that status armed: the clock moves only once the first attempt is announced, which the
  // serial handler queue delivers after the reconnect handler has finished.
  ASSERT_EQ(peer_->drop(), 1);
  ASSERT_TRUE(log.waitFor(TheTarselSocketService::kComponent, "Socket reconnect attempt", 15s));
  EXPECT_EQ(socket_->socketStatus(), SocketIoStatus::connecting);
  scheduler_->advance(20s);
  ASSERT_TRUE(eventually([&] { return socket_->socketStatus() == SocketIoStatus::connected; }, 20s));
  std::size_t starts = 0;
  for (const auto& entry : log.entries())
    starts += entry.message == "Starting socket service";
  EXPECT_EQ(starts, 2u);
}

TEST_F(AgentSocketTest, TerminateAndDisconnectEndTheSession) {
  connect();
  ASSERT_TRUE(connected());
  peer_->emit("terminate");
  ASSERT_TRUE(eventually([&] { return endSessionRequests() == 1; }, 15s));
  EXPECT_GE(session_->releases, 1);
  EXPECT_EQ(socket_->id(), std::nullopt);
  ASSERT_EQ(peer_->disconnect(), 1);
  EXPECT_TRUE(eventually([&] { return endSessionRequests() == 2; }, 15s));
}

TEST_F(AgentSocketTest, AnInvalidNamespaceEndsTheSession) {
  namespaceOverride_ = "/no-such-namespace";
  connect();
  EXPECT_TRUE(eventually([&] { return endSessionRequests() == 1; }, 15s));
}

// The whole road of a session request: the peer's "initialize-session", the agent's answers, the launch of a
// recording stand-in of the support client, and the client's start result turned into the consent answer.
class AgentSessionTest : public AgentSocketTest {
 protected:
  void SetUp() override {
    AgentSocketTest::SetUp();
    clientLog_ = folder_.string() + "-client.log";
    ::setenv("ORVANTA_FAKE_CLIENT_LOG", clientLog_.c_str(), 1);
    ::unsetenv("ORVANTA_FAKE_CLIENT_EXIT");
  }
  void TearDown() override {
    if (sessions_)
      if (auto process = sessions_->initiation().process)
        process->terminate();
    AgentSocketTest::TearDown();
    std::filesystem::remove(clientLog_);
    std::filesystem::remove(clientLog_ + "-client");
  }

  void connectWithSessions() {
    TarselSessionController::Dependencies deps;
    deps.storage = storage_;
    deps.interprocessCommunication = ipc_;
    // A copy of its own, so stand-ins of other tests running at the same time are not counted as ours.
    const auto executable = std::filesystem::path(clientLog_ + "-client");
    std::filesystem::remove(executable);
    std::filesystem::copy_file(ORVANTA_FAKE_SUPPORT_CLIENT, executable);
    std::filesystem::permissions(executable, std::filesystem::perms::owner_all);
    deps.launcher = makePosixSupportAppLauncher(executable, scheduler_);
    deps.presence = presence_;
    deps.scheduler = scheduler_;
    makeSupportSession_ = [this, deps]() mutable -> std::shared_ptr<TarselSupportSession> {
      deps.socket = socket_;
      sessions_ = std::make_shared<TarselSessionController>(deps);
      return sessions_;
    };
    connect();
    sessions_->attach(controller_);
  }

  std::size_t launches() {
    std::ifstream file(clientLog_);
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line);)
      ++lines;
    return lines;
  }

  std::string clientLog_;
  std::shared_ptr<platform::presence::FakeUserPresenceStateProvider> presence_ =
      std::make_shared<platform::presence::FakeUserPresenceStateProvider>();
  std::shared_ptr<TarselSessionController> sessions_;
};

TEST_F(AgentSessionTest, AnAttendedRequestIsAcceptedLaunchedAndItsConsentReported) {
  connectWithSessions();
  ASSERT_TRUE(connected());
  peer_->send(
      {{"action", "initialize-session"},
       {"data",
        {{"sessionCode", "SC-1"}, {"sessionPromptPolicy", "always-prompt"}, {"apConnectionId", "AP-7"}}}});
  const auto answers = peer_->waitForMessages("auth-validation", 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["response"]["code"], 200);
  EXPECT_EQ(answers[0]["data"]["apConnectionId"], "AP-7");
  ASSERT_TRUE(eventually([&] { return launches() == 1; }, 15s));
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "SC-1");
  ASSERT_TRUE(ipc_->deliver(orvanta::InterProcessMessageName::sessionStartCompletedStatus,
                            {{"status", int64_t{200}}}));
  const auto consents = peer_->waitForMessages("attended-consent", 1);
  ASSERT_EQ(consents.size(), 1u);
  EXPECT_EQ(consents[0]["data"]["status"], "user-accepted-consent");
}

TEST_F(AgentSessionTest, ARefusalIsReportedAndEndsTheSession) {
  connectWithSessions();
  ASSERT_TRUE(connected());
  peer_->send({{"action", "initialize-session"},
               {"data", {{"sessionCode", "SC-2"}, {"sessionPromptPolicy", "always-prompt"}}}});
  ASSERT_TRUE(eventually([&] { return launches() == 1; }, 15s));
  ASSERT_TRUE(ipc_->deliver(orvanta::InterProcessMessageName::sessionStartCompletedStatus,
                            {{"status", int64_t{400}}, {"reason", std::string("user-deny-consent")}}));
  const auto consents = peer_->waitForMessages("attended-consent", 1);
  ASSERT_EQ(consents.size(), 1u);
  EXPECT_EQ(consents[0]["data"]["status"], "user-denied-consent");
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), std::nullopt);
}

TEST_F(AgentSessionTest, NobodyLoggedInUnderAlwaysPromptIsRefusedWithoutALaunch) {
  platform::presence::UserPresenceState nobody;
  nobody.hasLoggedInUser = false;
  presence_->set(nobody);
  connectWithSessions();
  ASSERT_TRUE(connected());
  peer_->send({{"action", "initialize-session"},
               {"data", {{"sessionCode", "SC-3"}, {"sessionPromptPolicy", "always-prompt"}}}});
  const auto consents = peer_->waitForMessages("attended-consent", 1);
  ASSERT_EQ(consents.size(), 1u);
  EXPECT_EQ(consents[0]["data"]["status"], "user-not-present");
  // A launch is started inside the handling of the request, whose answer came: with the handling done,
  // no process was started.
  drainHandlerQueue();
  ASSERT_TRUE(controller_->dispatchQueue().sync([] {}));
  EXPECT_FALSE(sessions_->initiation().process);
  EXPECT_EQ(launches(), 0u);
}

}  // namespace
}  // namespace tarsel
