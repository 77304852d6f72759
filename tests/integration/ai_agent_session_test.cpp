// The AI agent end to end: the technician's "powershell" publication arrives through the Node peer's session
// server, the loop runs it for real (headless bash) and the "running" status and the result go back on the
// session socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/thread_dispatch_queue.h"
#include "client/commandagent/ai_agent_command_runner.h"
#include "client/commandagent/ai_agent_controller.h"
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

class ConnectedFlag final : public SocketServiceDelegate {
 public:
  void socketConnectionFailed(SocketDisconnectReason, bool) override {}
  void socketDisconnected(SocketDisconnectReason) override {}
  void socketTerminationStarted() override {}
  void socketTerminated() override {}
  void socketStateChanged(SocketIoStatus status) override {
    if (status == SocketIoStatus::connected)
      connected = true;
  }
  std::atomic<bool> connected{false};
};

class AIAgentSessionTest : public ::testing::Test {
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
    nsp_ = std::string("/s-agent-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();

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
    deps.newConnectionId = [] { return "WS-agent"; };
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

  void TearDown() override {
    if (controller_)
      controller_->stop();
    if (service_)
      service_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
  }

  // Joins the session with the "ai_agent" feature as given and starts the loop on the real executor.
  void join(bool aiAgentFeature) {
    SessionModel session;
    session.sessionID = nsp_.substr(1);
    session.connectionInfo = SessionConnectionInfo{peer_->url(), SessionPlatform::remoteSupport,
                                                   "HOST-TOKEN-agent", "DEVICE-agent"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    session.sessionData = data;
    session.state = SessionModel::SessionState::started();
    session.sessionConfig = SupportConfig{};
    session.sessionConfig->sessionFeatures.aiAgent = aiAgentFeature;
    models_->session->set(session);
    service_->start();
    ASSERT_TRUE(test::eventually([&] { return delegate_->connected.load(); }, 15s));
    communication_->subscribeChannels();
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", communication_->channels().size()).size(),
              communication_->channels().size());

    AIAgentShellCommandExecutor::Options options;
    options.outputPollInterval = 0.2;
    options.commandTimeout = 60;
    controller_ = makeController<AIAgentController>(AIAgentController::Dependencies{
        .services = registry_,
        .runner = std::make_shared<ShellCommandRunner>(options),
        .publishUACState = [this] { ++uacPublications_; },
        .scheduler = nullptr,
    });
    controller_->start();
  }

  Json commandsSent() {
    Json commands = Json::array();
    for (const auto& entry : peer_->log(nsp_))
      if (entry.value("event", "") == "command")
        commands.push_back(entry["args"]);
    return commands;
  }

  static test::SessionPeer* peer_;
  std::string nsp_;
  test::LogCapture log_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<ConnectedFlag> delegate_ = std::make_shared<ConnectedFlag>();
  std::shared_ptr<test::FakeDataModelService> models_ = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<AIAgentController> controller_;
  std::atomic<int> uacPublications_{0};
};

test::SessionPeer* AIAgentSessionTest::peer_ = nullptr;

TEST_F(AIAgentSessionTest, TheTechniciansCommandRunsAndItsStatusAndResultComeBack) {
  join(true);
  ASSERT_TRUE(test::eventually([&] { return controller_->model().state == AIAgentModel::State::enabled; }));
  EXPECT_EQ(uacPublications_, 1);

  EXPECT_EQ(
      peer_->emit(nsp_, "pub", Json::parse(R"(["ai_agent", {"s": "tech-1", "value": {"command": "echo hi",
                                        "job_id": "J1"}}, "powershell"])")),
      1);
  ASSERT_EQ(peer_->waitForEvents(nsp_, "command", 2, 30s).size(), 2u);
  const Json commands = commandsSent();
  ASSERT_EQ(commands.size(), 2u) << commands.dump();
  EXPECT_EQ(commands[0].dump(),
            R"(["ai_agent","powershell_tool_status",{"job_id":"J1","status":"running"}])");
  EXPECT_EQ(commands[1].dump(),
            R"(["ai_agent","powershell_tool_result",)"
            R"({"job_id":"J1","exit_code":0,"stdout":"hi\n","stderr":"","success":true}])");
  // The peer acknowledged the result: the entry is removed and the loop is idle again.
  EXPECT_TRUE(test::eventually([&] { return controller_->model().commands.empty(); }));
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::enabled);
}

TEST_F(AIAgentSessionTest, WithTheFeatureOffNothingRunsAndNothingIsAnswered) {
  join(false);
  EXPECT_EQ(
      peer_->emit(nsp_, "pub", Json::parse(R"(["ai_agent", {"value": {"command": "echo hi", "job_id": "J2"}},
                                        "powershell"])")),
      1);
  ASSERT_TRUE(log_.waitForContaining("AIAgent Channel", "Received AI agent command jobId=J2", 15s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(commandsSent().empty()) << commandsSent().dump();
  EXPECT_EQ(controller_->model().state, AIAgentModel::State::disabled);
  EXPECT_EQ(uacPublications_, 0);
}

}  // namespace
}  // namespace orvanta
