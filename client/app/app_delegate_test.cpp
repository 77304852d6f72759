#include "client/app/app_delegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/manual_main_queue.h"
#include "client/app/application_lifecycle_delegate.h"
#include "client/app/fake_app_registry.h"
#include "client/config/command_line_arguments.h"
#include "client/logging/logging.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SessionState = SessionModel::SessionState;
using ClientState = ClientModel::ClientState;
using UIState = ApplicationModel::UIState;

class FakeLifecycle final : public ApplicationLifecycleEvents {
 public:
  explicit FakeLifecycle(std::vector<std::string>& calls, const CommandLineArguments& arguments)
      : calls_(calls),
        provider_(PKGInitialSessionCodeProvider::Dependencies{.arguments = &arguments, .readRebootCode = [] {
                                                                return std::nullopt;
                                                              }}) {}
  void start() override { calls_.push_back("start"); }
  void startCrashReporting() override { calls_.push_back("startCrashReporting"); }
  void storeSessionCodeForRestart() override { calls_.push_back("storeSessionCodeForRestart"); }
  void end() override { calls_.push_back("end"); }
  bool canTerminate() override { return canTerminate_; }
  PKGInitialSessionCodeProvider& sessionCodeProvider() override { return provider_; }

  bool canTerminate_ = true;

 private:
  std::vector<std::string>& calls_;
  PKGInitialSessionCodeProvider provider_;
};

class AppDelegateTest : public ::testing::Test {
 protected:
  std::shared_ptr<AppDelegate> make(std::vector<std::string> arguments = {}, bool windowed = false) {
    arguments.insert(arguments.begin(), "/opt/orvanta/Orvanta");
    commandLine_.emplace(arguments, "alice", "/opt/orvanta/Orvanta");
    lifecycle_ = std::make_shared<FakeLifecycle>(calls_, *commandLine_);
    AppDelegate::Dependencies dependencies;
    dependencies.services = registry_.registry;
    dependencies.disposeServices = [this] { calls_.push_back("dispose"); };
    dependencies.arguments = &*commandLine_;
    dependencies.lifecycle = lifecycle_;
    dependencies.mainQueue = &mainQueue_;
    dependencies.launchTime = ApplicationModel::Date(std::chrono::duration<double>(1000.25));
    dependencies.processStartDate = [] {
      return std::optional(ApplicationModel::Date(std::chrono::duration<double>(1000.0)));
    };
    dependencies.terminateOtherInstances = [this] {
      calls_.push_back("terminateOtherInstances");
      return otherInstancesGone_;
    };
    if (windowed) {
      dependencies.setUpMainWindow = [this] {
        calls_.push_back("setUpMainWindow");
        return windowReady_;
      };
    }
    dependencies.terminate = [this] { calls_.push_back("terminate"); };
    dependencies.bringToFront = [this] { calls_.push_back("bringToFront"); };
    dependencies.closeOtherWindows = [this] { calls_.push_back("closeOtherWindows"); };
    dependencies.startExecutionStatus = [this] { calls_.push_back("startExecutionStatus"); };
    dependencies.stopExecutionStatus = [this] { calls_.push_back("stopExecutionStatus"); };
    dependencies.systemLog = [this](const std::string& line) { calls_.push_back("systemLog:" + line); };
    return AppDelegate::create(std::move(dependencies));
  }

  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
  }

  test::FakeAppRegistry registry_;
  ManualMainQueue mainQueue_;
  std::optional<CommandLineArguments> commandLine_;
  std::shared_ptr<FakeLifecycle> lifecycle_;
  std::vector<std::string> calls_;
  bool otherInstancesGone_ = true;
  bool windowReady_ = true;
};

TEST_F(AppDelegateTest, CreationHandsTheLaunchTimeToTheApplicationLoopAndLaunchingReportsTheStartupTime) {
  auto delegate = make({"-writeuserdata"});
  EXPECT_EQ(registry_.sent(), (std::vector<std::string>{"application.setAppStartTime"}));
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(calls_, (std::vector<std::string>{"startCrashReporting", "terminateOtherInstances", "start",
                                              "startExecutionStatus"}));
  EXPECT_TRUE(delegate->sessionStarting());
  EXPECT_EQ(registry_.sent().back(), "metrics.report:250");
}

TEST_F(AppDelegateTest, AStartWithACodeOrAfterALoginComesToTheFrontUnlessHidden) {
  struct Case {
    std::vector<std::string> arguments;
    int fronts;
  };
  const std::vector<Case> cases = {
      {{"code=123456"}, 1},
      {{"onBootLaunched=true"}, 1},
      {{"code="}, 0},
      {{}, 0},
      {{"code=123456", "hideUI=true"}, 0},
  };
  for (const auto& c : cases) {
    calls_.clear();
    auto delegate = make(c.arguments);
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(count("bringToFront"), c.fronts) << ::testing::PrintToString(c.arguments);
  }
}

TEST_F(AppDelegateTest, AnotherCopyThatEndsDelaysTheStartByOneSecondPerAttempt) {
  otherInstancesGone_ = false;
  auto delegate = make();
  delegate->setUpMainWindowAndStart();
  EXPECT_EQ(count("start"), 0);
  otherInstancesGone_ = true;
  mainQueue_.advance(999ms);
  EXPECT_EQ(count("start"), 0);
  mainQueue_.advance(1ms);
  EXPECT_EQ(count("terminateOtherInstances"), 2);
  EXPECT_EQ(count("start"), 1);
}

TEST_F(AppDelegateTest, ACopyThatIgnoresTheRequestHoldsTheStartForTenSecondsThenItGoesOnWithAnError) {
  test::LogCapture capture;
  otherInstancesGone_ = false;
  auto delegate = make();
  delegate->setUpMainWindowAndStart();
  mainQueue_.advance(9999ms);
  EXPECT_EQ(count("start"), 0);
  mainQueue_.advance(1ms);
  EXPECT_EQ(count("start"), 1);
  EXPECT_EQ(count("terminateOtherInstances"), 11);
  mainQueue_.advance(60s);
  EXPECT_EQ(count("start"), 1);
  EXPECT_EQ(mainQueue_.pendingCount(), 0u);
  ASSERT_TRUE(capture.waitForContaining(AppDelegate::kComponent, "did not quit within 10 s"));
  int errors = 0;
  for (const auto& entry : capture.entries())
    errors += entry.component == AppDelegate::kComponent && entry.verbosity == LoggerVerbosity::error ? 1 : 0;
  EXPECT_EQ(errors, 1);
}

TEST_F(AppDelegateTest, TheWindowedShapeWaitsForItsMainWindowBeforeLookingForOtherCopies) {
  windowReady_ = false;
  auto delegate = make({}, true);
  delegate->setUpMainWindowAndStart();
  EXPECT_EQ(calls_, (std::vector<std::string>{"setUpMainWindow"}));
  windowReady_ = true;
  mainQueue_.advance(1s);
  EXPECT_EQ(calls_, (std::vector<std::string>{"setUpMainWindow", "setUpMainWindow", "terminateOtherInstances",
                                              "start"}));
}

TEST_F(AppDelegateTest, ALinkBeforeTheStartOnlySeedsTheCodeAndALinkAfterItStartsAgain) {
  auto delegate = make();
  delegate->handleOpenURL("derezudaz://join?code=987654321");
  EXPECT_EQ(count("start"), 0);
  EXPECT_EQ(lifecycle_->sessionCodeProvider().deeplinkCode(), "987654321");
  delegate->setUpMainWindowAndStart();
  delegate->handleOpenURL("derezudaz://join?code=123456789");
  EXPECT_EQ(count("start"), 2);
}

TEST_F(AppDelegateTest, QuitDuringAConnectedVisibleSessionAsksTheClientLoopInsteadOfTerminating) {
  struct Case {
    const char* name;
    UIState ui;
    ClientState client;
    bool canTerminate;
    bool terminates;
  };
  const std::vector<Case> cases = {
      {"connected and visible", UIState::visibile, ClientState::connected(), true, false},
      {"connected but hidden", UIState::hidden, ClientState::connected(), true, true},
      {"visible, not connected", UIState::visibile, ClientState::prompting(), true, true},
      {"pending installation", UIState::visibile, ClientState::prompting(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    registry_.controllers->dispatch->clear();
    registry_.setUIState(c.ui);
    registry_.setClient(c.client);
    auto delegate = make();
    registry_.controllers->dispatch->clear();
    lifecycle_->canTerminate_ = c.canTerminate;
    delegate->requestQuit();
    mainQueue_.runPending();
    EXPECT_EQ(count("terminate"), c.terminates ? 1 : 0);
    const bool asked = !c.terminates && c.canTerminate;
    EXPECT_EQ(registry_.sent(),
              asked ? std::vector<std::string>{"sync client.closeWindow"} : std::vector<std::string>{});
  }
}

TEST_F(AppDelegateTest, TerminationEndsTheSessionSideThenDisposesServicesThenFlushesTheLoggerOnce) {
  test::LogCapture capture;
  auto delegate = make();
  delegate->applicationWillTerminate();
  delegate->applicationWillTerminate();
  EXPECT_EQ(calls_, (std::vector<std::string>{"end", "stopExecutionStatus", "dispose",
                                              "systemLog:ApplicationWillTerminate()...complete!"}));
  std::vector<std::string> lines;
  for (const auto& entry : capture.entries())
    if (entry.component == AppDelegate::kComponent)
      lines.push_back(entry.message);
  EXPECT_EQ(lines, (std::vector<std::string>{"ApplicationWillTerminate() called", "Dispose services.",
                                             "Flush and shutdown logger."}));
}

TEST_F(AppDelegateTest, TheLastClosedWindowEndsTheApplicationOnlyWhenShownAndNotInFileTransferMode) {
  auto delegate = make();
  registry_.setUIState(UIState::hidden);
  EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
  registry_.setUIState(UIState::visibile);
  EXPECT_TRUE(delegate->applicationShouldTerminateAfterLastWindowClosed());
  SessionModel session;
  session.windowViewMode = SessionWindowViewMode::onlyFileTrasfer;
  registry_.models->session->set(session);
  EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
}

TEST_F(AppDelegateTest, TheMainWindowCloseRule) {
  auto delegate = make();
  registry_.controllers->dispatch->clear();

  SessionModel fileTransferOnly;
  fileTransferOnly.windowViewMode = SessionWindowViewMode::onlyFileTrasfer;
  registry_.models->session->set(fileTransferOnly);
  EXPECT_FALSE(delegate->mainWindowShouldClose());
  ASSERT_EQ(registry_.ipc->posts().size(), 1u);
  EXPECT_EQ(registry_.ipc->posts()[0].first, InterProcessMessageName::userClosedMainWindow);

  registry_.models->session->set(SessionModel{});
  registry_.setClient(ClientState::connected());
  EXPECT_FALSE(delegate->mainWindowShouldClose());
  EXPECT_EQ(registry_.sent().back(), "application.close");
  // A window that stays keeps the others.
  EXPECT_EQ(count("closeOtherWindows"), 0);

  registry_.setClient(ClientState::prompting());
  EXPECT_TRUE(delegate->mainWindowShouldClose());
  EXPECT_EQ(registry_.sent().back(), "client.close");
  EXPECT_EQ(count("closeOtherWindows"), 1);
}

TEST(AppDelegateLogLevelTest, OnlyANamedLevelChangesTheFileOutputAndSaysSo) {
  const auto folder = fs::temp_directory_path() / ("app-delegate-log-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  Logging::Options options;
  options.logFileURL = folder / "test.log";
  Logging logging(std::move(options));
  auto file = logging.fileOutputDelegate();
  ASSERT_TRUE(file);
  const auto before = file->verbosity();
  test::FakeAppRegistry registry;
  ManualMainQueue queue;
  auto make = [&](std::string level) {
    CommandLineArguments arguments({"/opt/orvanta/Orvanta", "fileLogsLevel=" + level}, "alice",
                                   "/opt/orvanta/Orvanta");
    AppDelegate::Dependencies dependencies;
    dependencies.arguments = &arguments;
    dependencies.logging = &logging;
    dependencies.mainQueue = &queue;
    AppDelegate::create(std::move(dependencies));
  };
  make("verbose");
  EXPECT_EQ(file->verbosity(), before);
  EXPECT_NE(file->cadence(), LoggingCadence::immediate);
  make("Trace");
  EXPECT_EQ(file->verbosity(), LoggerVerbosity::trace);
  EXPECT_EQ(file->cadence(), LoggingCadence::immediate);
  logging.logger().flush();
  logging.logger().shutdown();
  file->waitUntilWritten();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace orvanta
