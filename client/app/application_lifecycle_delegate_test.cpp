#include "client/app/application_lifecycle_delegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/manual_main_queue.h"
#include "base/manual_scheduler.h"
#include "client/app/client_updater.h"
#include "client/app/fake_app_registry.h"
#include "client/config/command_line_arguments.h"
#include "client/framework/storage/user_defaults.h"
#include "client/logging/crash/crash_report_utility.h"
#include "client/update/app_updater.h"
#include "client/update/fake_updater_object.h"
#include "platform/crash/crash_reporter.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SessionState = SessionModel::SessionState;
using ClientState = ClientModel::ClientState;
constexpr auto kApplicationLifecycleDelegateKey =
    PKGInitialSessionCodeProvider::kSessionCodeBeforePermissionTriggeredRestartKey;

class ApplicationLifecycleDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("lifecycle-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    defaults_.emplace(folder_ / "defaults.json");
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::shared_ptr<ApplicationLifecycleDelegate> make(std::vector<std::string> arguments,
                                                     std::string user = "alice",
                                                     bool usedInTarsel = false,
                                                     std::optional<std::string> rebootCode = std::nullopt) {
    arguments.insert(arguments.begin(), "/opt/orvanta/Orvanta");
    commandLine_.emplace(arguments, user, "/opt/orvanta/Orvanta");
    auto provider =
        std::make_shared<PKGInitialSessionCodeProvider>(PKGInitialSessionCodeProvider::Dependencies{
            .arguments = &*commandLine_, .defaults = &*defaults_, .readRebootCode = [rebootCode] {
              return rebootCode;
            }});
    ApplicationLifecycleDelegate::Dependencies dependencies;
    dependencies.services = registry_.registry;
    dependencies.arguments = &*commandLine_;
    dependencies.defaults = &*defaults_;
    dependencies.usedInTarsel = usedInTarsel;
    dependencies.sessionCodeProvider = provider;
    dependencies.sessionExpirationHandler = std::make_shared<PKGSessionExpirationHandler>([] {});
    dependencies.mainQueue = &mainQueue_;
    dependencies.networkConnected = [this] { return networkConnected_; };
    dependencies.whenNetworkConnected = [this](std::function<void()> callback) {
      networkCallback_ = std::move(callback);
    };
    dependencies.terminate = [this] { ++terminations_; };
    dependencies.setAccessoryPolicy = [this](bool accessory) { accessory_ = accessory; };
    dependencies.showAsRegularApp = [this] { ++shownAsRegular_; };
    dependencies.appUpdater = appUpdater_;
    dependencies.crashReportDSN = [this] { return crashReportDSN_; };
    dependencies.startCrashReporter = [this](const std::string& dsn) { crashReporterStarts_.push_back(dsn); };
    return ApplicationLifecycleDelegate::create(std::move(dependencies));
  }

  std::vector<std::string> sent() const { return registry_.sent(); }
  bool sentOnce(const std::string& event) const {
    const auto events = sent();
    return std::count(events.begin(), events.end(), event) == 1;
  }

  test::FakeAppRegistry registry_;
  ManualMainQueue mainQueue_;
  fs::path folder_;
  std::optional<UserDefaults> defaults_;
  std::optional<CommandLineArguments> commandLine_;
  bool networkConnected_ = true;
  std::function<void()> networkCallback_;
  int terminations_ = 0;
  std::optional<bool> accessory_;
  int shownAsRegular_ = 0;
  std::shared_ptr<AppUpdater> appUpdater_;
  std::optional<std::string> crashReportDSN_;
  std::vector<std::string> crashReporterStarts_;
};

TEST_F(ApplicationLifecycleDelegateTest, APlainStartShowsTheInterfaceAndTellsTheBackEndWhoItIs) {
  auto delegate = make({"confirmconsent=false", "unattended=true"});
  delegate->start();
  EXPECT_TRUE(sentOnce("sync client.bypassConfirmConsent"));
  EXPECT_TRUE(sentOnce("sync application.setUnattendedMode:on"));
  EXPECT_TRUE(sentOnce("application.showUI"));
  EXPECT_EQ(registry_.backend->clientName(), "mac-pkg");
  EXPECT_EQ(terminations_, 0);
  EXPECT_EQ(mainQueue_.pendingCount(), 0u);
}

TEST_F(ApplicationLifecycleDelegateTest, InsideTheAgentTheUIModeFollowsHideUIAndTheAgentIsAskedASecondLater) {
  auto hidden = make({"hideUI=true", "-service"}, "alice", true);
  hidden->configureServices();
  EXPECT_EQ(sent(), (std::vector<std::string>{"notifications.external", "client.bypassConfirmEndSession",
                                              "client.bypassAutoClose", "application.hideUI"}));
  EXPECT_EQ(accessory_, true);
  mainQueue_.advance(999ms);
  EXPECT_TRUE(registry_.ipc->posts().empty());
  mainQueue_.advance(1ms);
  ASSERT_EQ(registry_.ipc->posts().size(), 1u);
  EXPECT_EQ(registry_.ipc->posts()[0].first, InterProcessMessageName::pkgUIModeRequest);

  // With its window: the loop hears at once that the interface shows, and a second later the program comes
  // to the front.
  registry_.controllers->dispatch->clear();
  auto shown = make({"-service"}, "alice", true);
  shown->configureServices();
  EXPECT_EQ(sent(), (std::vector<std::string>{"client.requireConfirmEndSession", "application.showUI"}));
  EXPECT_EQ(accessory_, false);
  registry_.setUIState(ApplicationModel::UIState::visibile);  // the loop took the show
  mainQueue_.advance(999ms);
  EXPECT_EQ(shownAsRegular_, 0);
  mainQueue_.advance(1ms);
  EXPECT_EQ(shownAsRegular_, 1);
  EXPECT_EQ(registry_.ipc->posts().size(), 2u);

  // The agent hid the windowed copy within that second: its hide stands.
  auto hiddenByAgent = make({"-service"}, "alice", true);
  hiddenByAgent->configureServices();
  registry_.setUIState(ApplicationModel::UIState::hidden);
  mainQueue_.advance(1s);
  EXPECT_EQ(shownAsRegular_, 1);
}

TEST_F(ApplicationLifecycleDelegateTest, RunsThatOnlyRejoinQuitWithoutACodeAndOthersStayOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string user;
    std::optional<std::string> rebootCode;
    int terminations;
  };
  const std::vector<Case> cases = {
      {"pre-login run without a file code", {"-prelogin"}, "alice", std::nullopt, 1},
      {"login run without a file code", {"-login"}, "alice", std::nullopt, 1},
      {"root run outside the agent", {}, "root", std::nullopt, 1},
      {"root service run", {"-service"}, "root", std::nullopt, 0},
      {"plain user run", {}, "alice", std::nullopt, 0},
      {"login run with a file code", {"-login"}, "alice", "555555555", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    terminations_ = 0;
    auto delegate = make(c.arguments, c.user, false, c.rebootCode);
    delegate->start();
    EXPECT_EQ(terminations_, c.terminations);
  }
}

TEST_F(ApplicationLifecycleDelegateTest, EachCodeSourceStartsItsOwnWayAndTheRestartCodeIsUsedOnce) {
  defaults_->set(kApplicationLifecycleDelegateKey, "999999999");
  auto restarted = make({});
  restarted->start();
  EXPECT_TRUE(sentOnce("client.discover:999999999"));
  EXPECT_FALSE(defaults_->value(kApplicationLifecycleDelegateKey));

  registry_.controllers->dispatch->clear();
  defaults_->set(kApplicationLifecycleDelegateKey, "999999999");
  auto commandLine = make({"code=123456"});
  commandLine->start();
  EXPECT_TRUE(sentOnce("client.discover:123456:cmd"));
  // A command-line code leaves the restart code for a later run.
  EXPECT_EQ(defaults_->string(kApplicationLifecycleDelegateKey), "999999999");
}

TEST_F(ApplicationLifecycleDelegateTest, WithoutNetworkTheCodeStartsOnTheFirstConnectionOnly) {
  networkConnected_ = false;
  auto delegate = make({"code=123456"});
  delegate->start();
  EXPECT_FALSE(sentOnce("client.discover:123456:cmd"));
  ASSERT_TRUE(networkCallback_);
  networkCallback_();
  EXPECT_TRUE(sentOnce("client.discover:123456:cmd"));
}

TEST_F(ApplicationLifecycleDelegateTest, ADeepLinkDuringASessionIgnoresTheSameCodeAndLeavesForAnother) {
  test::LogCapture capture;
  auto delegate = make({});
  registry_.setSession(SessionState::started(), "sess-42");
  registry_.setClient(ClientState::connected(), "123456789");

  delegate->handleDeeplink("123456789");
  delegate->handleDeeplink("sess-42");
  EXPECT_TRUE(sent().empty());

  delegate->handleDeeplink("987654321");
  EXPECT_EQ(sent(), (std::vector<std::string>{"client.leaveSession"}));
  registry_.setSession(SessionState::leaving(), "sess-42");
  EXPECT_EQ(sent().size(), 1u);
  registry_.setSession(SessionState::disconnected(), "sess-42");
  EXPECT_EQ(sent(), (std::vector<std::string>{"client.leaveSession", "client.discover:987654321"}));
  // Later session changes start nothing more.
  registry_.setSession(SessionState::notStarted());
  registry_.setSession(SessionState::disconnected());
  EXPECT_EQ(sent().size(), 2u);

  ASSERT_TRUE(capture.waitForContaining(ApplicationLifecycleDelegate::kComponent, "Leaving the current one"));
  for (const auto& entry : capture.entries()) {
    EXPECT_EQ(entry.message.find("123456789"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("987654321"), std::string::npos) << entry.message;
    EXPECT_EQ(entry.message.find("sess-42"), std::string::npos) << entry.message;
  }
}

TEST_F(ApplicationLifecycleDelegateTest, ADeepLinkOutsideAStartedSessionStartsAtOnce) {
  auto delegate = make({});
  for (auto state : {SessionState::notStarted(), SessionState::paused(), SessionState::initiating()}) {
    registry_.controllers->dispatch->clear();
    registry_.setSession(state);
    delegate->handleDeeplink("987654321");
    EXPECT_EQ(sent(), (std::vector<std::string>{"client.discover:987654321"}));
  }
}

TEST_F(ApplicationLifecycleDelegateTest, ACommandLineCodeOutranksALaterDeepLinkOnEveryStart) {
  auto delegate = make({"code=123456"});
  delegate->start();
  delegate->sessionCodeProvider().handleDeeplink("derezudaz://join?code=987654321");
  delegate->start();
  const auto events = sent();
  EXPECT_EQ(std::count(events.begin(), events.end(), "client.discover:123456:cmd"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "client.discover:987654321"), 0);
}

TEST_F(ApplicationLifecycleDelegateTest,
       QuittingForAPermissionChangeKeepsTheSessionIdentifierForTheNextStart) {
  auto delegate = make({});
  registry_.setSession(SessionState::started(), "sess-42");
  delegate->storeSessionCodeForRestart();
  EXPECT_EQ(defaults_->string(kApplicationLifecycleDelegateKey), "sess-42");

  registry_.setSession(SessionState::notStarted());
  auto next = make({});
  next->start();
  EXPECT_TRUE(sentOnce("client.discover:sess-42"));
  EXPECT_FALSE(defaults_->value(kApplicationLifecycleDelegateKey));
}

TEST_F(ApplicationLifecycleDelegateTest, OnlyTheClientOutsideTheAgentStartsItsUpdaterAndOnlyWhenConfigured) {
  struct Case {
    const char* name;
    bool usedInTarsel;
    std::optional<std::string> key;
    bool starts;
  };
  const Case cases[] = {
      {"configured", false, "a2V5", true},
      {"no key", false, std::nullopt, false},
      {"inside the agent", true, "a2V5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = std::make_shared<FakeUpdaterObject>();
    int stops = 0;
    AppUpdaterEnvironment environment;
    environment.mainExecutor = [](std::function<void()> task) { task(); };
    environment.scheduler = std::make_shared<ManualScheduler>();
    environment.makeUpdaterObject = [engine](AppUpdater&) -> std::shared_ptr<UpdaterObject> {
      return engine;
    };
    environment.feedURL = [] { return std::optional<std::string>("https://updates.example/orvanta.xml"); };
    environment.publicKey = [key = c.key] { return key; };
    environment.stopProgram = [&stops](std::string_view) { ++stops; };
    appUpdater_ = AppUpdater::create(std::move(environment));
    auto delegate = make({"-service"}, "alice", c.usedInTarsel);
    delegate->start();
    EXPECT_EQ(engine->starts, c.starts ? 1 : 0);
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(delegate->clientUpdater() != nullptr, !c.usedInTarsel);
    EXPECT_TRUE(delegate->canTerminate());
  }
}

class LifecycleCrashReportTest : public ApplicationLifecycleDelegateTest {
 protected:
  void SetUp() override {
    ApplicationLifecycleDelegateTest::SetUp();
    reporter_ = std::make_unique<platform::crash::CrashReporter>(folder_ / "spool");
    CrashReportUtility::useReporterForTesting(reporter_.get());
  }
  void TearDown() override {
    CrashReportUtility::useReporterForTesting(nullptr);
    ApplicationLifecycleDelegateTest::TearDown();
  }
  std::map<std::string, std::string> tags() const {
    std::map<std::string, std::string> result;
    for (const auto& [key, value] : reporter_->tags())
      result[key] = value;
    return result;
  }
  std::unique_ptr<platform::crash::CrashReporter> reporter_;
};

TEST_F(LifecycleCrashReportTest, StartsWithTheConfiguredAddressAndNamesTheEdition) {
  struct Case {
    const char* name;
    std::optional<std::string> dsn;
    bool usedInTarsel;
    std::optional<std::string> component;
  };
  const Case cases[] = {
      {"own copy", "https://key@crash.example/3", false, "PKG"},
      {"inside the agent", "https://key@crash.example/3", true, "PKG in TARSEL"},
      {"no address", std::nullopt, false, std::nullopt},
      {"empty address", "", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reporter_ = std::make_unique<platform::crash::CrashReporter>(folder_ / c.name);
    CrashReportUtility::useReporterForTesting(reporter_.get());
    crashReporterStarts_.clear();
    crashReportDSN_ = c.dsn;
    auto delegate = make({"-service"}, "alice", c.usedInTarsel);
    delegate->startCrashReporting();
    EXPECT_EQ(crashReporterStarts_,
              c.component ? std::vector<std::string>{*c.dsn} : std::vector<std::string>{});
    const auto set = tags();
    EXPECT_EQ(set.count("component") ? std::optional(set.at("component")) : std::nullopt, c.component);
  }
}

TEST_F(LifecycleCrashReportTest, AnInitiatedSessionIsTaggedWithoutItsCodeOrIdentifierInClear) {
  struct Case {
    const char* name;
    SessionModel::SessionState before;
    SessionModel::SessionState after;
    std::optional<std::string> sessionID;
    std::optional<std::string> pin;
    std::vector<std::string> tagged;
  };
  const Case cases[] = {
      {"initiated with id and code",
       SessionState::initiating(),
       SessionState::initiated(),
       "sess-4711",
       "123456789",
       {"pin", "sessionId", "sig"}},
      {"still initiating, code known",
       SessionState::initiating(),
       SessionState::initiating(),
       std::nullopt,
       "123456789",
       {"pin", "sig"}},
      {"initiated without id or code",
       SessionState::initiating(),
       SessionState::initiated(),
       std::nullopt,
       std::nullopt,
       {}},
      {"not from initiating",
       SessionState::started(),
       SessionState::initiated(),
       "sess-4711",
       "123456789",
       {}},
  };
  crashReportDSN_ = "https://key@crash.example/3";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reporter_ = std::make_unique<platform::crash::CrashReporter>(folder_ / c.name);
    CrashReportUtility::useReporterForTesting(reporter_.get());
    registry_.setSession(c.before);
    auto delegate = make({});
    delegate->startCrashReporting();
    SessionModel next;
    next.state = c.after;
    next.sessionID = c.sessionID;
    next.sessionPin = c.pin;
    registry_.models->session->set(next);

    auto set = tags();
    set.erase("component");
    std::vector<std::string> keys;
    for (const auto& [key, value] : set) {
      keys.push_back(key);
      EXPECT_EQ(value.find("123456789"), std::string::npos) << key;
      EXPECT_EQ(value.find("sess-4711"), std::string::npos) << key;
      EXPECT_FALSE(value.empty()) << key;
    }
    EXPECT_EQ(keys, c.tagged);
    // Once the run ends, later sessions tag nothing.
    delegate->end();
    registry_.setSession(SessionState::initiating());
    registry_.models->session->set(next);
    EXPECT_EQ(tags().size(), set.size() + 1);
  }
}

}  // namespace
}  // namespace orvanta
