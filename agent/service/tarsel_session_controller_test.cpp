#include "agent/service/tarsel_session_controller.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "agent/service/fake_tarsel_socket_service.h"
#include "agent/service/tarsel_client_controller.h"
#include "agent/service/the_storage_service.h"
#include "base/manual_scheduler.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "platform/awake/fake_awake.h"
#include "platform/presence/fake_user_presence.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;
using AppStatus = TarselClientModel::SupportAppStatus;
using Payload = orvanta::InterProcessPayload;
using Name = orvanta::InterProcessMessageName;

// The real launcher, counting the launches it was asked for. A launch is started before the call that decided
// it returns, so "nothing was launched" is known at once, without waiting for the stand-in's log.
class CountingLauncher final : public SupportAppLauncher {
 public:
  explicit CountingLauncher(std::shared_ptr<SupportAppLauncher> real) : real_(std::move(real)) {}
  std::variant<std::shared_ptr<LaunchedProcess>, std::string> launch(
      const std::vector<std::string>& arguments,
      const std::string& code) override {
    ++asked;
    return real_->launch(arguments, code);
  }
  std::size_t runningCopies() override { return real_->runningCopies(); }

  std::atomic<int> asked{0};

 private:
  std::shared_ptr<SupportAppLauncher> real_;
};

class TarselSessionControllerTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tarsel-session-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    clientLog_ = folder_ / "client.log";
    ::setenv("ORVANTA_FAKE_CLIENT_LOG", clientLog_.c_str(), 1);
    ::unsetenv("ORVANTA_FAKE_CLIENT_EXIT");
    TheStorageService::Options options;
    options.folder = folder_ / "config";
    storage_ = std::make_shared<TheStorageService>(options);
  }

  void TearDown() override {
    if (loop_)
      loop_->stop();
    // Ends the stand-ins still waiting.
    if (session_) {
      if (auto process = session_->initiation().process)
        process->terminate();
    }
    std::filesystem::remove_all(folder_);
  }

  // A copy of the stand-in of its own: copies started by tests running at the same time are not ours.
  void make(std::optional<std::filesystem::path> executable = std::nullopt) {
    if (!executable) {
      executable = folder_ / "client";
      std::filesystem::copy_file(ORVANTA_FAKE_SUPPORT_CLIENT, *executable);
      std::filesystem::permissions(*executable, std::filesystem::perms::owner_all);
    }
    TarselSessionController::Dependencies deps;
    deps.storage = storage_;
    deps.socket = socket_;
    deps.interprocessCommunication = ipc_;
    launcher_ = std::make_shared<CountingLauncher>(makePosixSupportAppLauncher(*executable, scheduler_));
    deps.launcher = launcher_;
    deps.presence = presence_;
    deps.scheduler = scheduler_;
    deps.getServerTime = [this](RequestHTTPService::Completion<GetServerTimeResponse> completion) {
      if (serverTime_)
        completion(GetServerTimeResponse{*serverTime_}, std::nullopt, std::nullopt);
      else
        completion(std::nullopt, orvanta::TransportError::serverError(503), std::nullopt);
    };
    deps.getSessionDetails = [this](const std::string& code,
                                    RequestHTTPService::Completion<GetSessionDetailsResponse> completion) {
      asked_.push_back(code);
      detailsCompletion_ = std::move(completion);
    };
    deps.verifyPassword = [](std::string_view stored, std::string_view token, double) {
      return !stored.empty() && token == "TOKEN-FOR-" + std::string(stored);
    };
    deps.notify = [this](const std::string& message) {
      std::lock_guard guard(mutex_);
      notices_.push_back(message);
    };
    deps.sleepInhibitor = holds_;
    deps.displayWake = holds_;
    session_ = std::make_shared<TarselSessionController>(std::move(deps));
    TarselClientController::Dependencies loopDeps;
    loopDeps.socket = socket_;
    loopDeps.storage = storage_;
    loopDeps.interprocessCommunication = ipc_;
    loopDeps.supportSession = session_;
    loopDeps.scheduler = scheduler_;
    loop_ = orvanta::makeController<TarselClientController>(std::move(loopDeps));
    session_->attach(loop_);
    loop_->start();
  }

  void drain() {
    ASSERT_TRUE(loop_->dispatchQueue().sync([] {}));
  }

  // Each run of the stand-in: its arguments.
  std::vector<std::vector<std::string>> launches() {
    std::ifstream file(clientLog_, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> current;
    std::string argument;
    for (char c : text.str()) {
      if (c == '\0') {
        current.push_back(argument);
        argument.clear();
      } else if (c == '\n' && argument.empty()) {
        runs.push_back(current);
        current.clear();
      } else {
        argument.push_back(c);
      }
    }
    return runs;
  }

  std::vector<std::string> notices() {
    std::lock_guard guard(mutex_);
    return notices_;
  }

  std::filesystem::path folder_;
  std::filesystem::path clientLog_;
  std::shared_ptr<TheStorageService> storage_;
  std::shared_ptr<FakeTarselSocketService> socket_ = std::make_shared<FakeTarselSocketService>();
  std::shared_ptr<orvanta::FakeInterProcessCommunicationService> ipc_ =
      std::make_shared<orvanta::FakeInterProcessCommunicationService>();
  std::shared_ptr<platform::presence::FakeUserPresenceStateProvider> presence_ =
      std::make_shared<platform::presence::FakeUserPresenceStateProvider>();
  std::shared_ptr<platform::awake::FakeAwakeHolds> holds_ =
      std::make_shared<platform::awake::FakeAwakeHolds>();
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::optional<int64_t> serverTime_ = int64_t{1700000000000};
  std::vector<std::string> asked_;
  RequestHTTPService::Completion<GetSessionDetailsResponse> detailsCompletion_;
  std::mutex mutex_;
  std::vector<std::string> notices_;
  std::shared_ptr<CountingLauncher> launcher_;
  std::shared_ptr<TarselSessionController> session_;
  std::shared_ptr<TarselClientController> loop_;
};

TEST_F(TarselSessionControllerTest, BothLaunchLinesByteForByte) {
  make();
  storage_->set("+90", StorageKey::sessionTimeout);
  session_->launchSupportApp("AB C;\"1", true, Json::object());
  ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
  // A launch made after the first has ended (the pending one is cleared by the poll).
  session_->initiation().process->terminate();
  ASSERT_TRUE(eventually([&] { return !session_->isSupportRunning(); }));
  session_->checkSupportSession();
  session_->launchSupportApp("123", false, Json::object());
  ASSERT_TRUE(eventually([&] { return launches().size() == 2; }));
  const auto runs = launches();
  // The code is not on the command line, which every local user can read: the client inherits it on a pipe.
  EXPECT_EQ(runs[0], (std::vector<std::string>{"-c", "codefd=3", "-u", "unattended=true", "-h", "hideUI=true",
                                               "-cc", "confirmconsent=false", "inherited code=AB C;\"1"}));
  EXPECT_EQ(runs[1],
            (std::vector<std::string>{"-c", "codefd=3", "-u", "unattended=false", "-h", "hideUI=false",
                                      "-upt", "userPromptTimeoutSeconds=90", "inherited code=123"}));
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "123");
}

TEST_F(TarselSessionControllerTest, WhileALaunchIsPendingTwoRequestsAreAbsorbedAndTheThirdRelaunches) {
  make();
  session_->launchSupportApp("FIRST", true, Json::object());
  ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
  const auto first = session_->initiation().process;
  session_->launchSupportApp("SECOND", true, Json::object());
  session_->launchSupportApp("THIRD", true, Json::object());
  EXPECT_EQ(session_->initiation().startSessionWaitTimeout, 2);
  // The pending launch keeps its code.
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "FIRST");
  session_->launchSupportApp("FOURTH", true, Json::object());
  ASSERT_TRUE(eventually([&] { return launches().size() == 2; }));
  EXPECT_EQ(launches()[1].back(), "inherited code=FOURTH");
  EXPECT_EQ(session_->initiation().startSessionWaitTimeout, 0);
  // Only the copy we started is ended.
  EXPECT_TRUE(eventually([&] { return !first->isRunning(); }));
}

TEST_F(TarselSessionControllerTest, ASpawnFailureAnswers500AndClearsThePendingLaunch) {
  make(folder_ / "no-such-client");
  session_->launchSupportApp("C1", true, Json{{"apConnectionId", "AP"}});
  EXPECT_EQ(socket_->count("auth-validation 500"), 1u);
  EXPECT_FALSE(session_->initiation().startingSession);
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "C1");
  // Attended launches do not answer 500.
  session_->launchSupportApp("C2", false, Json{{"apConnectionId", "AP"}});
  EXPECT_EQ(socket_->count("auth-validation 500"), 1u);
}

TEST_F(TarselSessionControllerTest, APollFindingTheClientGoneReportsNotRunning) {
  ::setenv("ORVANTA_FAKE_CLIENT_EXIT", "1", 1);
  make();
  session_->launchSupportApp("C1", true, Json::object());
  ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
  ASSERT_TRUE(eventually([&] { return !session_->isSupportRunning(); }));
  session_->checkSupportSession();
  drain();
  EXPECT_FALSE(session_->initiation().startingSession);
  EXPECT_EQ(loop_->model().supportAppState, AppStatus::notrunning);
  const auto posts = ipc_->posts();
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts.back().first, Name::sessionStateRequest);
}

TEST_F(TarselSessionControllerTest, RequestsByAuthMode) {
  make();
  struct Case {
    const char* name;
    std::optional<std::string> mode;
    std::optional<std::string> password;
    Json request;
    std::vector<std::string> replies;
  };
  const Json plain = Json{{"sessionCode", "C1"}};
  const Json withToken = Json{{"sessionCode", "C1"}, {"authData", {{"password", "TOKEN-FOR-secret"}}}};
  const Json wrongToken = Json{{"sessionCode", "C1"}, {"authData", {{"password", "nope"}}}};
  const Case cases[] = {
      {"noauth accepts", "noauth", std::nullopt, plain, {"auth-validation 200"}},
      {"no mode, no password accepts", std::nullopt, std::nullopt, plain, {"auth-validation 200"}},
      {"native without a password refuses", "native", std::nullopt, plain, {"auth-validation 400"}},
      {"an unknown mode refuses", "other", std::nullopt, plain, {"auth-validation 400"}},
      {"password without authData: no reply", "password", "secret", plain, {}},
      {"a wrong token", "password", "secret", wrongToken, {"auth-validation 400"}},
      {"the right token", "password", "secret", withToken, {"auth-validation 200"}},
      {"native with a password is checked", "native", "secret", wrongToken, {"auth-validation 400"}},
      {"no code: no reply", "noauth", std::nullopt, Json::object(), {}},
      {"a code with a line feed",
       "noauth",
       std::nullopt,
       Json{{"sessionCode", "1\n2"}},
       {"auth-validation 400"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storage_->set(c.mode, StorageKey::authMode);
    if (c.password)
      storage_->setEncrypted(*c.password, StorageKey::password);
    else
      storage_->remove(StorageKey::password);
    // Each case starts without a pending launch.
    if (auto process = session_->initiation().process)
      process->terminate();
    session_->checkSupportSession();
    const auto before = socket_->calls().size();
    session_->handleInitializeSession(c.request);
    std::vector<std::string> replies;
    const auto calls = socket_->calls();
    for (std::size_t i = before; i < calls.size(); ++i)
      if (calls[i].rfind("auth-validation", 0) == 0)
        replies.push_back(calls[i]);
    EXPECT_EQ(replies, c.replies);
  }
  // Without the service's clock the token cannot be checked.
  serverTime_.reset();
  storage_->set("password", StorageKey::authMode);
  session_->handleInitializeSession(withToken);
  EXPECT_EQ(socket_->calls().back(), "auth-validation 400");
}

TEST_F(TarselSessionControllerTest, AlwaysPromptWithNobodyLoggedInRefusesAndForgetsTheCode) {
  make();
  platform::presence::UserPresenceState nobody;
  nobody.hasLoggedInUser = false;
  presence_->set(nobody);
  storage_->set("OLD", StorageKey::sessionCode);
  session_->handleInitializeSession(Json{{"sessionCode", "C1"}, {"sessionPromptPolicy", "always-prompt"}});
  EXPECT_EQ(socket_->count("attended-consent user-not-present"), 1u);
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), std::nullopt);
  drain();
  EXPECT_EQ(launcher_->asked, 0);
  EXPECT_TRUE(launches().empty());
}

TEST_F(TarselSessionControllerTest, AutoPromptWithTheUserAwayLaunchesUnattendedAndStoresTheSettings) {
  make();
  platform::presence::UserPresenceState away;
  away.isScreenLocked = true;
  presence_->set(away);
  session_->handleInitializeSession(Json{{"sessionCode", "C1"},
                                         {"sessionPromptPolicy", "auto-prompt"},
                                         {"timeoutDurationSeconds", 45},
                                         {"autoDetectThresholdSeconds", -1}});
  EXPECT_EQ(socket_->count("attended-consent user-not-present"), 1u);
  ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
  EXPECT_EQ(launches()[0][3], "unattended=true");
  EXPECT_EQ(storage_->get(StorageKey::sessionPromptPolicy), "auto-prompt");
  EXPECT_EQ(storage_->get(StorageKey::sessionTimeout), "45");
  EXPECT_EQ(storage_->get(StorageKey::sessionAutoDetectThreshold), "180");
  EXPECT_EQ(loop_->model().launchMode, TarselClientModel::LaunchMode::unattended);
}

TEST_F(TarselSessionControllerTest, StartResultsOfAnAttendedLaunch) {
  make();
  storage_->set("C1", StorageKey::sessionCode);
  platform::presence::UserPresenceState present;
  presence_->set(present);
  session_->handleInitializeSession(Json{{"sessionCode", "C1"}, {"sessionPromptPolicy", "always-prompt"}});
  ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
  ASSERT_TRUE(ipc_->deliver(Name::sessionStartCompletedStatus,
                            Payload{{"status", int64_t{400}}, {"reason", std::string("user-deny-consent")}}));
  EXPECT_EQ(socket_->count("attended-consent user-denied-consent"), 1u);
  EXPECT_EQ(notices(), std::vector<std::string>{"user-deny-consent"});
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), std::nullopt);
  EXPECT_FALSE(session_->initiation().startingSession);
  drain();
  EXPECT_EQ(loop_->model().supportAppState, AppStatus::sessionEnded);
  // A status that is no integer is ignored.
  ASSERT_TRUE(ipc_->deliver(Name::sessionStartCompletedStatus, Payload{{"status", std::string("200")}}));
  EXPECT_EQ(socket_->count("attended-consent user-accepted-consent"), 0u);
}

TEST_F(TarselSessionControllerTest, StateReportsAboutAnotherSessionAreStalledWithANotice) {
  make();
  storage_->set("C1", StorageKey::sessionCode);
  const Payload other = {{"notstarted", false},    {"streaming", true},
                         {"paused", false},        {"initiating", false},
                         {"failedtostart", false}, {"failedtoinititate", false},
                         {"stopped", false},       {"sessioncode", std::string("C9")}};
  session_->handleSessionStateResponse(other);
  drain();
  EXPECT_EQ(loop_->model().supportAppState, AppStatus::stalled);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0], "Could not start stream. Sessioon C9. ");
  Payload stopped = other;
  stopped["stopped"] = true;
  session_->handleSessionStateResponse(stopped);
  drain();
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), std::nullopt);
  // A report that lacks a key changes nothing.
  storage_->set("C2", StorageKey::sessionCode);
  session_->handleSessionStateResponse(Payload{{"streaming", true}});
  drain();
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "C2");
}

TEST_F(TarselSessionControllerTest, HoldsAreTakenOnceAndReleased) {
  make();
  session_->startMonitoring();
  session_->startMonitoring();
  EXPECT_EQ(holds_->held().size(), 2u);
  session_->releasePowerAssertions();
  EXPECT_TRUE(holds_->held().empty());
  session_->startMonitoring();
  EXPECT_EQ(holds_->held().size(), 2u);
  // The poll runs at once, then every 10 s.
  scheduler_->runDue();
  drain();
  EXPECT_EQ(loop_->model().supportAppState, AppStatus::notrunning);
}

TEST_F(TarselSessionControllerTest, RecoveryForgetsAClosedSessionAndSkipsANewerOne) {
  make();
  storage_->set("C1", StorageKey::sessionCode);
  session_->recoverSession("C1", std::nullopt, orvanta::TransportError::serverError(404));
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), std::nullopt);
  storage_->set("C2", StorageKey::sessionCode);
  session_->recoverSession("C1", GetSessionDetailsResponse{}, std::nullopt);
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "C2");
  drain();
  EXPECT_EQ(launcher_->asked, 0);
  EXPECT_TRUE(launches().empty());
  session_->recoverSession("C2", std::nullopt, orvanta::TransportError::serverError(500));
  EXPECT_EQ(storage_->get(StorageKey::sessionCode), "C2");
  // A valid session is launched again with the stored settings.
  storage_->set("never-prompt", StorageKey::sessionPromptPolicy);
  session_->recoverSession("C2", GetSessionDetailsResponse{}, std::nullopt);
  ASSERT_TRUE(eventually([&] { return launches().size() == 1; }));
  EXPECT_EQ(launches()[0].back(), "inherited code=C2");
  EXPECT_EQ(socket_->count("auth-validation 200"), 0u);
}

}  // namespace
}  // namespace tarsel
