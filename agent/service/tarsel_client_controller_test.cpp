#include "agent/service/tarsel_client_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "agent/service/awake_network_manager.h"
#include "agent/service/fake_tarsel_socket_service.h"
#include "agent/service/tarsel_support_session.h"
#include "agent/service/the_storage_service.h"
#include "base/manual_scheduler.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;
using Status = platform::socketio::SocketIoStatus;
using Model = TarselClientModel;

class FakeSupportSession final : public TarselSupportSession {
 public:
  void startMonitoring() override { record("startMonitoring"); }
  void stopMonitoring() override { record("stopMonitoring"); }
  void releasePowerAssertions() override { record("release"); }
  void handleInitializeSession(const Json& payload) override { record("initialize " + payload.dump()); }
  void supportAppStateChanged(Model::SupportAppStatus state) override {
    record("state " + std::string(description(state)));
  }
  void handleSessionStateResponse(const orvanta::InterProcessPayload&) override {
    record("sessionStateResponse");
  }
  void handleSessionEnded(const orvanta::InterProcessPayload&) override { record("sessionEnded"); }

  std::size_t count(const std::string& call) const {
    std::lock_guard guard(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
  }

 private:
  void record(std::string call) {
    std::lock_guard guard(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

using Completion = RequestHTTPService::Completion<ValidateOrgKeyResponse>;

class TarselClientControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tarsel-controller-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    TheStorageService::Options options;
    options.folder = folder_;
    storage_ = std::make_shared<TheStorageService>(options);
  }
  void TearDown() override {
    if (controller_)
      controller_->stop();
    std::filesystem::remove_all(folder_);
  }

  void makeLoop() {
    TarselClientController::Dependencies deps;
    deps.socket = socket_;
    deps.storage = storage_;
    deps.validateOrgKey = [this](const std::string& key, Completion completion) {
      std::lock_guard guard(mutex_);
      validatedKeys_.push_back(key);
      completions_.push_back(std::move(completion));
    };
    deps.setUpdaterGroupId = [this](const std::string& id) {
      std::lock_guard guard(mutex_);
      groupId_ = id;
    };
    deps.interprocessCommunication = ipc_;
    deps.supportSession = session_;
    deps.generateKeyPair = [this]() -> std::optional<std::string> { return publicKey_; };
    deps.deviceSignature = [] { return std::string("SIG"); };
    deps.scheduler = scheduler_;
    controller_ = orvanta::makeController<TarselClientController>(std::move(deps));
    controller_->start();
  }

  // Waits until the loop has handled everything queued so far.
  void drain() {
    ASSERT_TRUE(controller_->dispatchQueue().sync([] {}));
  }

  std::size_t validations() {
    std::lock_guard guard(mutex_);
    return completions_.size();
  }
  void answer(std::size_t index,
              std::optional<ValidateOrgKeyResponse> response,
              std::optional<orvanta::TransportError> error) {
    Completion completion;
    {
      std::lock_guard guard(mutex_);
      completion = completions_.at(index);
    }
    completion(std::move(response), std::move(error), std::nullopt);
  }

  std::filesystem::path folder_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<FakeTarselSocketService> socket_ = std::make_shared<FakeTarselSocketService>();
  std::shared_ptr<orvanta::FakeInterProcessCommunicationService> ipc_ =
      std::make_shared<orvanta::FakeInterProcessCommunicationService>();
  std::shared_ptr<FakeSupportSession> session_ = std::make_shared<FakeSupportSession>();
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::optional<std::string> publicKey_ = std::string("PUBKEY");
  std::shared_ptr<TarselClientController> controller_;
  std::mutex mutex_;
  std::vector<std::string> validatedKeys_;
  std::vector<Completion> completions_;
  std::optional<std::string> groupId_;
};

TEST_F(TarselClientControllerTest, StartWiresTheSocketAndLoadsTheStoredPreference) {
  storage_->set("false", StorageKey::hideUI);
  makeLoop();
  EXPECT_TRUE(eventually([&] { return !controller_->model().hideUI; }));
  EXPECT_EQ(socket_->count("reset 12"), 1u);
  EXPECT_EQ(socket_->eventDelegate().get(), static_cast<TarselSocketEventDelegate*>(controller_.get()));
  EXPECT_EQ(socket_->delegate().get(), static_cast<TarselSocketServiceDelegate*>(controller_.get()));
}

TEST_F(TarselClientControllerTest, AValidKeyIsTrimmedStoredAndConnects) {
  makeLoop();
  controller_->dispatchEvent(TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{"  GK-1 \n"}});
  ASSERT_TRUE(eventually([&] { return validations() == 1; }));
  EXPECT_EQ(validatedKeys_[0], "GK-1");
  EXPECT_EQ(storage_->get(StorageKey::groupKey), "GK-1");
  answer(0, ValidateOrgKeyResponse{77, "Ann", 5}, std::nullopt);
  EXPECT_TRUE(std::holds_alternative<Model::GroupKeyState::ValidatedGroupKey>(
      controller_->model().groupKeyState.value));
  EXPECT_TRUE(eventually([&] { return socket_->count("start") == 1; }));
  EXPECT_EQ(groupId_, "77");
}

TEST_F(TarselClientControllerTest, ValidationFailuresKeepOrRemoveTheKeyAndRetryOnTheBackOff) {
  makeLoop();
  const auto validate = [&] {
    controller_->dispatchEvent(TarselClientUserEvent{TarselClientUserEvent::ValidateGroupKey{"GK-1"}});
  };
  // 401: the key is gone and never retried.
  validate();
  ASSERT_TRUE(eventually([&] { return validations() == 1; }));
  answer(0, std::nullopt, orvanta::TransportError::serverError(401));
  EXPECT_EQ(storage_->get(StorageKey::groupKey), std::nullopt);
  EXPECT_TRUE(std::holds_alternative<Model::GroupKeyState::InvalidGroupKey>(
      controller_->model().groupKeyState.value));
  scheduler_->advance(700s);
  drain();
  EXPECT_EQ(validations(), 1u);

  // 503: kept, invalid, tried again after 30 s, then after 60 s more.
  validate();
  ASSERT_TRUE(eventually([&] { return validations() == 2; }));
  answer(1, std::nullopt, orvanta::TransportError::serverError(503));
  EXPECT_EQ(storage_->get(StorageKey::groupKey), "GK-1");
  EXPECT_TRUE(std::holds_alternative<Model::GroupKeyState::InvalidGroupKey>(
      controller_->model().groupKeyState.value));
  scheduler_->advance(29s);
  drain();
  EXPECT_EQ(validations(), 2u);
  scheduler_->advance(1s);
  ASSERT_TRUE(eventually([&] { return validations() == 3; }));
  answer(2, std::nullopt, orvanta::TransportError::requestFailed(orvanta::PlatformError{-1009, "offline"}));
  // Offline: still pending, key kept.
  EXPECT_TRUE(std::holds_alternative<Model::GroupKeyState::ValidatingGroupKey>(
      controller_->model().groupKeyState.value));
  EXPECT_EQ(storage_->get(StorageKey::groupKey), "GK-1");
  scheduler_->advance(59s);
  drain();
  EXPECT_EQ(validations(), 3u);
  scheduler_->advance(1s);
  ASSERT_TRUE(eventually([&] { return validations() == 4; }));
  // Success ends the retries.
  answer(3, ValidateOrgKeyResponse{1, "Ann", 2}, std::nullopt);
  scheduler_->advance(700s);
  drain();
  EXPECT_EQ(validations(), 4u);
}

TEST_F(TarselClientControllerTest, KeepaliveEvery30SecondsWhileConnectedAndOneTimerOnly) {
  makeLoop();
  controller_->socketStatusChanged(Status::connected);
  controller_->socketStatusChanged(Status::connected);
  drain();
  EXPECT_EQ(socket_->count("handshake SIG"), 2u);
  EXPECT_TRUE(storage_->get(StorageKey::uuid).has_value());
  scheduler_->advance(29s);
  EXPECT_EQ(socket_->count("keepalive"), 0u);
  scheduler_->advance(1s);
  EXPECT_EQ(socket_->count("keepalive"), 1u);
  scheduler_->advance(30s);
  EXPECT_EQ(socket_->count("keepalive"), 2u);
  controller_->socketStatusChanged(Status::disconnected);
  drain();
  EXPECT_EQ(session_->count("release"), 1u);
  scheduler_->advance(90s);
  EXPECT_EQ(socket_->count("keepalive"), 2u);
  EXPECT_EQ(controller_->model().socketState, Status::disconnected);
  EXPECT_EQ(controller_->model().stateDescription(), "doingHandshake");
}

TEST_F(TarselClientControllerTest, HandshakeAnswers) {
  makeLoop();
  storage_->set("OLD-UUID", StorageKey::uuid);
  struct Case {
    Json payload;
    std::string state;
  };
  const Case cases[] = {
      {Json{{"code", 400}}, "handshakeFailed Communication with server failed due to bad reqeust"},
      {Json{{"code", 401}}, "handshakeFailed Authorization failed"},
      {Json{{"code", "200"}}, "handshakeFailed Authorization failed"},  // text: ignored
      {Json{{"code", 200}}, "connected"},
  };
  for (const auto& c : cases) {
    controller_->handleSocketAction(TarselSocketAction::handshakeResponse, c.payload);
    drain();
    EXPECT_EQ(controller_->model().stateDescription(), c.state) << c.payload.dump();
  }
  EXPECT_EQ(storage_->get(StorageKey::uuid), "OLD-UUID");
  EXPECT_EQ(socket_->count("keepalive"), 1u);
  EXPECT_EQ(session_->count("startMonitoring"), 1u);

  // 409: a new upper-case identifier is stored before the loop learns of the failure.
  controller_->handleSocketAction(TarselSocketAction::handshakeResponse, Json{{"code", 409}});
  const auto uuid = storage_->get(StorageKey::uuid);
  ASSERT_TRUE(uuid);
  EXPECT_NE(*uuid, "OLD-UUID");
  EXPECT_TRUE(std::regex_match(
      *uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << *uuid;
  drain();
  EXPECT_EQ(controller_->model().stateDescription(), "handshakeFailed Conflicting clients");
}

TEST_F(TarselClientControllerTest, KeepaliveAnswersOtherThanTheNumber200AreLogged) {
  makeLoop();
  orvanta::test::LogCapture log;
  const std::string line = "Socket received bad keep alive response code.";
  controller_->handleSocketAction(TarselSocketAction::keepaliveResponse, Json{{"code", 200}});
  controller_->handleSocketAction(TarselSocketAction::keepaliveResponse, Json{{"code", "200"}});
  controller_->handleSocketAction(TarselSocketAction::keepaliveResponse, Json::object());
  drain();
  // Log entries reach the capture shortly after their call.
  const auto bad = [&] {
    std::size_t n = 0;
    for (const auto& entry : log.entries())
      n += entry.message == line;
    return n;
  };
  ASSERT_TRUE(eventually([&] { return bad() == 2; }));
  orvanta::Logging::shared().logger().waitForDeliveries();
  EXPECT_EQ(bad(), 2u);
}

TEST_F(TarselClientControllerTest, ActionsTheLoopPassesOn) {
  makeLoop();
  controller_->handleSocketAction(TarselSocketAction::requestPubkey, Json{{"apConnectionId", "AP-1"}});
  controller_->handleSocketAction(TarselSocketAction::requestPubkey, Json{{"apConnectionId", 5}});
  publicKey_.reset();
  controller_->handleSocketAction(TarselSocketAction::requestPubkey, Json{{"apConnectionId", "AP-2"}});
  controller_->handleSocketAction(TarselSocketAction::setField, Json::object());
  controller_->handleSocketAction(TarselSocketAction::connectionCheck, Json::object());
  controller_->handleSocketAction(TarselSocketAction::sendWake, Json::object());
  controller_->handleSocketAction(TarselSocketAction::initializeSession, Json{{"sessionCode", "1"}});
  const auto calls = socket_->calls();
  const std::vector<std::string> expected = {"reset 12",  "pubkey PUBKEY AP-1",        "pubkey PUBKEY ",
                                             "set_field", "connection-check-response", "send_wake"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(session_->count("initialize {\"sessionCode\":\"1\"}"), 1u);
}

TEST_F(TarselClientControllerTest, AForcedEndReleasesTheHoldsAndAsksTheSupportClientToEnd) {
  makeLoop();
  controller_->socketForceEndSession(TarselSocketDisconnectReason::terminated);
  EXPECT_EQ(session_->count("release"), 1u);
  const auto posts = ipc_->posts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].first, orvanta::InterProcessMessageName::endSessionRequest);
}

TEST_F(TarselClientControllerTest, SupportClientMessagesReachTheLoop) {
  storage_->set("123", StorageKey::sessionCode);
  makeLoop();
  controller_->dispatchEvent(
      TarselClientEffectsFeedbackEvent{TarselClientEffectsFeedbackEvent::WillLaunchSupportSession{false}});
  controller_->dispatchEvent(TarselClientEffectsFeedbackEvent{
      TarselClientEffectsFeedbackEvent::SupportAppStateChanged{Model::SupportAppStatus::streaming}});
  drain();
  EXPECT_TRUE(ipc_->deliver(orvanta::InterProcessMessageName::pkgUIModeRequest));
  EXPECT_TRUE(ipc_->deliver(orvanta::InterProcessMessageName::userClosedMainWindow));
  EXPECT_TRUE(ipc_->deliver(orvanta::InterProcessMessageName::sessionStateResponse));
  drain();
  EXPECT_EQ(session_->count("sessionStateResponse"), 1u);
  EXPECT_TRUE(eventually([&] { return session_->count("state streaming") == 1; }));
  // Attended: the launch and the request both show the window.
  std::size_t shows = 0;
  for (const auto& [name, payload] : ipc_->posts())
    shows += name == orvanta::InterProcessMessageName::showUIRequest;
  EXPECT_EQ(shows, 2u);
  EXPECT_EQ(storage_->get(StorageKey::hideUI), "true");
  // The session ends when the client is no longer running; the code goes.
  controller_->dispatchEvent(TarselClientEffectsFeedbackEvent{
      TarselClientEffectsFeedbackEvent::SupportAppStateChanged{Model::SupportAppStatus::notrunning}});
  drain();
  EXPECT_EQ(controller_->model().supportAppState, Model::SupportAppStatus::sessionEnded);
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), std::nullopt);
}

TEST_F(TarselClientControllerTest, WakeReopensOnlyADroppedConnection) {
  makeLoop();
  auto skips = std::make_shared<std::atomic<int>>(0);
  AwakeNetworkManager::Options options;
  options.scheduler = scheduler_;
  options.suspendedSeconds = [] { return 0.0; };
  options.print = [skips](std::string_view line) {
    if (line.find("skipping forceReconnect") != std::string_view::npos)
      ++*skips;
  };
  auto manager = std::make_shared<AwakeNetworkManager>(options);
  controller_->installAwakeCallbacks(*manager);
  socket_->setStatus(Status::connected);
  manager->onWakeNote();
  ASSERT_TRUE(eventually([&] { return *skips == 1; }));
  EXPECT_EQ(socket_->count("reopen"), 0u);
  socket_->setStatus(Status::connecting);
  manager->onScreenUnlocked();
  EXPECT_TRUE(eventually([&] { return socket_->count("reopen") == 1; }));
  // Without a connection the callback still asks; the socket has nothing to reopen.
  socket_->setStatus(std::nullopt);
  manager->onWakeNote();
  EXPECT_TRUE(eventually([&] { return socket_->count("reopen") == 2; }));
}

}  // namespace
}  // namespace tarsel
