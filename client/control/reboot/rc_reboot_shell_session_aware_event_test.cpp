#include "client/control/reboot/rc_reboot_shell_session_aware_event.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/manual_scheduler.h"
#include "client/collaboration/enhanced_logging_service.h"
#include "client/control/reboot/fake_privileged_tools.h"
#include "client/framework/services/service_base.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

const std::string kRcRebootShellSessionAwareEventCode = "845213";
const std::string kPassword = "s3cret pw";

class RecordingEnhancedLogging final : public ServiceBase, public EnhancedLoggingService {
 public:
  void logRemoteCommand(const std::string& cli,
                        const std::string& role,
                        const std::string& command,
                        const std::string& details) override {
    std::lock_guard lock(mutex_);
    records_.push_back({cli, role, command, details});
  }
  std::vector<std::vector<std::string>> records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<std::string>> records_;
};

class RCRebootShellSessionAwareEventTest : public ::testing::Test {
 protected:
  fs::path root_ = fs::path(std::getenv("XDG_CACHE_HOME")) / "reboot-event-test";
  std::unique_ptr<test::FakePrivilegedTools> tools_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::shared_ptr<RecordingEnhancedLogging> activityLog_ = std::make_shared<RecordingEnhancedLogging>();
  RebootOSUtils utils_;
  std::atomic<int> terminations_{0};
  bool fileVault_ = false;

  void SetUp() override {
    fs::remove_all(root_);
    fs::create_directories(root_);
    tools_ = std::make_unique<test::FakePrivilegedTools>(root_ / "tools", kPassword);
    utils_.setCreatePreAndLoginPlistsEnabled(false);
  }
  void TearDown() override {
    tools_.reset();
    fs::remove_all(root_);
  }

  RCRebootShellSessionAwareEvent event(const std::string& command) {
    RCRebootShellSessionAwareEvent::Environment environment;
    environment.rebootOSUtils = &utils_;
    environment.scheduler = scheduler_;
    environment.isFileVaultEnabled = [this] { return fileVault_; };
    environment.terminateApplication = [this] { ++terminations_; };
    // The administrator commands run as this process here, which may give the code files only to itself.
    environment.locations =
        UnitLocations{root_ / "global", root_ / "user", "/usr/bin/env", UnitLocations::effectiveUserName()};
    return RCRebootShellSessionAwareEvent(command, false, activityLog_, std::move(environment));
  }

  // Runs the request and returns what its completion got; the completion must be called exactly once.
  std::optional<RebootError> request(RCRebootShellSessionAwareEvent& reboot) {
    std::optional<RebootError> outcome;
    int calls = 0;
    reboot.handleAgentRebootRequest(kRcRebootShellSessionAwareEventCode,
                                    [&](std::optional<RebootError> error) {
                                      outcome = std::move(error);
                                      ++calls;
                                    });
    EXPECT_EQ(calls, 1);
    return outcome;
  }

  bool restartRequested() const {
    for (const auto& call : tools_->calls()) {
      if (call == std::vector<std::string>{"systemctl", "reboot"})
        return true;
    }
    return false;
  }
};

TEST_F(RCRebootShellSessionAwareEventTest, ThePasswordIsTheTextBetweenTheFirstTwoApostrophes) {
  struct Case {
    const char* command;
    std::optional<std::string> password;
  };
  const Case cases[] = {
      {"sudo shutdown -r now 'pa ss'", "pa ss"}, {"echo '' | sudo -S shutdown -r now", ""},
      {"shutdown -r now 'open", "open"},         {"a'b'c'd'", "b"},
      {"sudo shutdown -r now", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(event(c.command).password(), c.password) << c.command;
}

TEST_F(RCRebootShellSessionAwareEventTest, ACommandWithoutPasswordStartsNothing) {
  auto reboot = event("sudo shutdown -r now");
  EXPECT_EQ(request(reboot), (RebootError{RebootError::PasswordNotFound{"sudo shutdown -r now"}}));
  scheduler_->advance(std::chrono::seconds(5));
  EXPECT_TRUE(tools_->calls().empty());
  EXPECT_TRUE(activityLog_->records().empty());
  EXPECT_EQ(terminations_, 0);
}

TEST_F(RCRebootShellSessionAwareEventTest,
       ChecksThePasswordReportsSuccessAndRestartsOneAndAHalfSecondsLater) {
  test::LogCapture capture;
  auto reboot = event("echo '" + kPassword + "' | sudo -S shutdown -r now");
  EXPECT_EQ(request(reboot), std::nullopt);
  // With the relaunch switched off only the password was checked, and nothing was written.
  auto calls = tools_->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_THAT(calls[0], ElementsAre("sudo", "-S", "-k", "-p", "", "--", "true"));
  EXPECT_THAT(calls[1], ElementsAre("sudo-stdin", kPassword));
  EXPECT_FALSE(fs::exists(root_ / "global"));
  EXPECT_FALSE(fs::exists(root_ / "user"));
  EXPECT_THAT(activityLog_->records(),
              ElementsAre(ElementsAre("", "", "Execute command", "Reboot with password")));

  scheduler_->advance(std::chrono::milliseconds(1499));
  EXPECT_EQ(terminations_, 0);
  EXPECT_EQ(tools_->calls().size(), 2u);
  scheduler_->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(terminations_, 1);
  ASSERT_TRUE(test::eventually([&] { return restartRequested(); }));
  calls = tools_->calls();
  EXPECT_THAT(calls[2], ElementsAre("sudo", "-S", "-k", "-p", "", "--", "systemctl", "reboot"));
  EXPECT_THAT(calls[3], ElementsAre("sudo-stdin", kPassword));
  EXPECT_TRUE(capture.waitFor("RCRebootShellSessionAwareEvent",
                              "Launching reboot shell command with fileVault; false"));

  // Neither the password nor the whole code reached a log line; the technician's command text never ran.
  for (const auto& entry : capture.entries()) {
    EXPECT_THAT(entry.message, testing::Not(HasSubstr(kPassword))) << entry.message;
    EXPECT_THAT(entry.message, testing::Not(HasSubstr(kRcRebootShellSessionAwareEventCode))) << entry.message;
  }
  EXPECT_THAT(tools_->rawLog(), testing::Not(HasSubstr("shutdown")));
}

TEST_F(RCRebootShellSessionAwareEventTest, WrongOrEmptyPasswordsAreRefusedBeforeAnythingIsScheduled) {
  for (const char* command : {"sudo shutdown 'wrong'", "sudo shutdown ''"}) {
    auto reboot = event(command);
    auto outcome = request(reboot);
    ASSERT_TRUE(outcome) << command;
    auto* failure = std::get_if<RebootError::CouldNotReboot>(&outcome->value);
    ASSERT_NE(failure, nullptr) << command;
    EXPECT_TRUE(std::holds_alternative<RebootInstallError::AppleScript>(failure->error.value)) << command;
  }
  // The empty password went through the same check.
  auto calls = tools_->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_THAT(calls[3], ElementsAre("sudo-stdin", ""));
  EXPECT_EQ(scheduler_->pendingCount(), 0u);
  EXPECT_TRUE(activityLog_->records().empty());
}

TEST_F(RCRebootShellSessionAwareEventTest, WithTheRelaunchOnTheUnitsAreInstalledBeforeTheRestart) {
  utils_.setCreatePreAndLoginPlistsEnabled(true);
  fileVault_ = true;
  test::LogCapture capture;
  auto reboot = event("sudo shutdown -r now '" + kPassword + "'");
  EXPECT_EQ(request(reboot), std::nullopt);
  EXPECT_TRUE(fs::exists(root_ / "global" / "com.orvanta.support.launchonprelogin.service"));
  EXPECT_TRUE(fs::exists(root_ / "global" / "com.orvanta.support.launchonlogin.service"));
  ASSERT_EQ(utils_.installedSteps().size(), 2u);

  scheduler_->advance(std::chrono::milliseconds(1500));
  EXPECT_TRUE(capture.waitFor("RCRebootShellSessionAwareEvent",
                              "Launching reboot shell command with fileVault; true"));
  EXPECT_TRUE(capture.waitForContaining("RCRebootShellSessionAwareEvent", "ask for its passphrase"));
  EXPECT_TRUE(test::eventually([&] { return restartRequested(); }));
  EXPECT_EQ(terminations_, 1);
  EXPECT_TRUE(capture.waitFor("RCRebootShellSessionAwareEvent",
                              "Handling agent reboot request for session: \u2026 (6)"));
}

TEST_F(RCRebootShellSessionAwareEventTest, AGoneActivityLogIsReportedAndTheRestartGoesOn) {
  test::LogCapture capture;
  auto reboot = event("x '" + kPassword + "'");
  activityLog_.reset();
  EXPECT_EQ(request(reboot), std::nullopt);
  EXPECT_TRUE(capture.waitFor("RCRebootShellSessionAwareEvent", "enhancedLogging is nil"));
  scheduler_->advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(terminations_, 1);
  EXPECT_TRUE(test::eventually([&] { return restartRequested(); }));
}

}  // namespace
}  // namespace orvanta
