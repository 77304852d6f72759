// A session request end to end: the Node peer's "/client" sends "initialize-session", the agent answers and
// launches a recording stand-in of the support client, and the support client's side of the messages
// (ipc_test_client) answers on the session bus of dbus-run-session; the agent's consent answer reaches the peer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "agent/service/tarsel_client_controller.h"
#include "agent/service/tarsel_session_controller.h"
#include "agent/service/the_storage_service.h"
#include "agent/service/the_tarsel_socket_service.h"
#include "base/manual_scheduler.h"
#include "base/thread_dispatch_queue.h"
#include "client/ipc/the_inter_process_communication_service.h"
#include "platform/awake/fake_awake.h"
#include "platform/ipc/bus.h"
#include "platform/presence/fake_user_presence.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/integration/x11_test_support.h"
#include "tests/peer/agent_socket_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;
using Feedback = TarselClientEffectsFeedbackEvent;

class AgentSessionBusTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus: run under dbus-run-session (ctest does)";
    ASSERT_TRUE(peer_.start());
    folder_ = std::filesystem::temp_directory_path() / ("tarsel-session-bus-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("ORVANTA_FAKE_CLIENT_LOG", (folder_ / "client.log").c_str(), 1);
    TheStorageService::Options options;
    options.folder = folder_ / "config";
    storage_ = std::make_shared<TheStorageService>(options);
    storage_->set("GROUP-KEY-bus-test", StorageKey::groupKey);

    auto opened = platform::ipc::openSessionBus();
    ASSERT_TRUE(opened) << opened.error().message;
    bus_ = *std::move(opened);
    // The configured support client is a copy of the client side's program: the same program at another
    // path is a third process.
    std::filesystem::copy_file(ORVANTA_IPC_TEST_CLIENT, folder_ / "client-side");
    std::filesystem::permissions(folder_ / "client-side", std::filesystem::perms::owner_all);
    ipc_ = std::make_shared<orvanta::TheInterProcessCommunicationService>(
        bus_, queue_->executor(), orvanta::InterProcessSenderCheck::forAgent(folder_ / "client-side"),
        "OrvantaTarsel");

    TheTarselSocketService::Dependencies socketDeps;
    socketDeps.makeClient = [](platform::socketio::SocketIoOptions options) {
      return platform::socketio::SocketIoClient::create(std::move(options));
    };
    socketDeps.socketURL = [this] { return std::optional<std::string>(peer_.url()); };
    socketDeps.storage = [storage = storage_] { return storage; };
    socketDeps.deviceFacts = [] { return TarselDeviceFacts{}; };
    socketDeps.scheduler = scheduler_;
    socket_ = std::make_shared<TheTarselSocketService>(std::move(socketDeps));

    TarselSessionController::Dependencies sessionDeps;
    sessionDeps.storage = storage_;
    sessionDeps.socket = socket_;
    sessionDeps.interprocessCommunication = ipc_;
    // A copy of its own, so stand-ins of other tests running at the same time are not counted as ours.
    std::filesystem::copy_file(ORVANTA_FAKE_SUPPORT_CLIENT, folder_ / "client");
    std::filesystem::permissions(folder_ / "client", std::filesystem::perms::owner_all);
    sessionDeps.launcher = makePosixSupportAppLauncher(folder_ / "client", scheduler_);
    sessionDeps.presence = std::make_shared<platform::presence::FakeUserPresenceStateProvider>();
    sessionDeps.scheduler = scheduler_;
    sessionDeps.sleepInhibitor = holds_;
    sessionDeps.displayWake = holds_;
    session_ = std::make_shared<TarselSessionController>(std::move(sessionDeps));

    TarselClientController::Dependencies deps;
    deps.socket = socket_;
    deps.storage = storage_;
    deps.interprocessCommunication = ipc_;
    deps.supportSession = session_;
    deps.scheduler = scheduler_;
    loop_ = orvanta::makeController<TarselClientController>(std::move(deps));
    session_->attach(loop_);
    loop_->start();
    loop_->dispatchEvent(Feedback{Feedback::GroupKeyValidationSucceed{{"Ann", 7}}});
    ASSERT_TRUE(eventually([&] { return loop_->model().stateDescription() == "connected"; }, 15s));
  }

  void TearDown() override {
    if (session_)
      if (auto process = session_->initiation().process)
        process->terminate();
    client_.stop();
    if (loop_)
      loop_->stop();
    std::filesystem::remove_all(folder_);
  }

  // The support client's side of the messages, started once the agent launched the stand-in.
  void startClientSide() {
    ASSERT_TRUE(client_.start({(folder_ / "client-side").string()}, true));
    ASSERT_EQ(client_.readLine(10s), "ready");
  }

  orvanta::test::AgentSocketPeer peer_;
  std::filesystem::path folder_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<orvanta::ThreadDispatchQueue> queue_ =
      std::make_shared<orvanta::ThreadDispatchQueue>("Inter-Process Messages");
  std::shared_ptr<platform::ipc::Bus> bus_;
  std::shared_ptr<orvanta::TheInterProcessCommunicationService> ipc_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<TheTarselSocketService> socket_;
  std::shared_ptr<platform::awake::FakeAwakeHolds> holds_ =
      std::make_shared<platform::awake::FakeAwakeHolds>();
  std::shared_ptr<TarselSessionController> session_;
  std::shared_ptr<TarselClientController> loop_;
  orvanta::test::ChildProcess client_;
};

TEST_F(AgentSessionBusTest, AcceptedConsentOnTheBusReachesTheService) {
  // Holds are taken once the handshake is accepted.
  EXPECT_TRUE(eventually([&] { return holds_->held().size() == 2; }));
  peer_.send({{"action", "initialize-session"},
              {"data", {{"sessionCode", "123456789"}, {"sessionPromptPolicy", "always-prompt"}}}});
  ASSERT_EQ(peer_.waitForMessages("auth-validation", 1).size(), 1u);
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "client.log"); }, 15s));
  startClientSide();
  ASSERT_TRUE(client_.writeLine("status 200"));
  const auto consents = peer_.waitForMessages("attended-consent", 1);
  ASSERT_EQ(consents.size(), 1u);
  EXPECT_EQ(consents[0]["data"]["status"], "user-accepted-consent");
}

TEST_F(AgentSessionBusTest, ADeniedConsentOnTheBusEndsTheSession) {
  peer_.send({{"action", "initialize-session"},
              {"data", {{"sessionCode", "123456789"}, {"sessionPromptPolicy", "always-prompt"}}}});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "client.log"); }, 15s));
  startClientSide();
  ASSERT_TRUE(client_.writeLine("status 400 user-deny-consent"));
  const auto consents = peer_.waitForMessages("attended-consent", 1);
  ASSERT_EQ(consents.size(), 1u);
  EXPECT_EQ(consents[0]["data"]["status"], "user-denied-consent");
  EXPECT_TRUE(eventually([&] { return !storage_->get(StorageKey::sessionCode); }));
  // The server's end of the connection lets go of the holds.
  ASSERT_EQ(peer_.disconnect(), 1);
  EXPECT_TRUE(eventually([&] { return holds_->held().empty(); }, 15s));
}

TEST_F(AgentSessionBusTest, AThirdProcessPostingTheClientsMessagesIsIgnored) {
  peer_.send({{"action", "initialize-session"},
              {"data", {{"sessionCode", "123456789"}, {"sessionPromptPolicy", "always-prompt"}}}});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder_ / "client.log"); }, 15s));
  orvanta::test::LogCapture capture;
  // Our user, the same program, but not the configured client: its "session ended" and status are dropped.
  orvanta::test::ChildProcess intruder;
  ASSERT_TRUE(intruder.start({ORVANTA_IPC_TEST_CLIENT, "--intruder", "sessionEnded",
                              "sessionStartCompletedStatus", "sessionStateResponse"},
                             true));
  ASSERT_EQ(intruder.readLine(10s), "posted");
  EXPECT_TRUE(capture.waitForContaining("RPC", "which is not the support client"));
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "123456789");
  EXPECT_TRUE(peer_.waitForMessages("attended-consent", 1, 1s).empty());
  intruder.stop();

  // The configured client is heard.
  startClientSide();
  ASSERT_TRUE(client_.writeLine("status 200"));
  const auto consents = peer_.waitForMessages("attended-consent", 1);
  ASSERT_EQ(consents.size(), 1u);
  EXPECT_EQ(consents[0]["data"]["status"], "user-accepted-consent");
}

}  // namespace
}  // namespace tarsel
