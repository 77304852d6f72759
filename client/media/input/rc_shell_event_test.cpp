#include "client/media/input/rc_shell_event.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>

#include "client/media/input/fake_remote_shell.h"
#include "client/media/input/ovio.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Lines = std::vector<std::string>;

struct Recorder final : RemoteCommandRecorder {
  void logRemoteCommand(const std::string& cli,
                        const std::string& role,
                        const std::string& command,
                        const std::string& details) override {
    records.push_back(cli + "|" + role + "|" + command + "|" + details);
  }
  Lines records;
};

struct EnhancedLogging final : RemoteCommandLogging {
  std::shared_ptr<RemoteCommandRecorder> xpcService() override { return recorder; }
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// A shell command posts no input: it runs with a facility that has nothing behind it.
OVIO& noInput() {
  static OVIO input(OVIO::Dependencies{});
  return input;
}

Lines shellLines(const test::LogCapture& capture) {
  Lines out;
  for (const auto& entry : capture.entries())
    if (entry.component == "RCShellEvent")
      out.push_back(entry.message);
  return out;
}

TEST(RCShellEventTest, RunsBashWithTheCommandAsOneArgumentAndRecordsStartAndResult) {
  test::LogCapture capture;
  auto logging = std::make_shared<EnhancedLogging>();
  auto shell = std::make_shared<FakeRemoteShell>(RemoteShellResult{"out\n", "", "exitCode: 3"});
  RCShellEvent event("echo 'a b'; rm -rf \"$x\"", false, "bash", "admin", logging, shell);
  EXPECT_TRUE(std::regex_match(
      event.commandId, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << event.commandId;
  event.execute(noInput());

  EXPECT_EQ(shell->runs(), Lines{"capture /bin/bash [-l] [-c] [echo 'a b'; rm -rf \"$x\"]"});
  EXPECT_EQ(logging->recorder->records,
            (Lines{"bash|admin|Execute command with id: " + event.commandId + "|echo 'a b'; rm -rf \"$x\"",
                   "bash|admin|Command result for id: " + event.commandId + "|exitCode: 3"}));
  EXPECT_EQ(event.capturedStandardOutput, "out\n");
  ASSERT_TRUE(capture.waitFor("RCShellEvent", "stdout:\nout\n"));
  EXPECT_EQ(shellLines(capture), (Lines{"Remote shell stream capture commandId=" + event.commandId +
                                            " stdoutBytes=4 stderrBytes=0",
                                        "stdout:\nout\n"}));
}

TEST(RCShellEventTest, TerminalRunsWaitSevenDays) {
  auto shell = std::make_shared<FakeRemoteShell>();
  auto logging = std::make_shared<EnhancedLogging>();
  RCShellEvent("top", true, "zsh", "user", logging, shell).execute(noInput());
  EXPECT_EQ(shell->runs(), Lines{"terminal [top] 604800 0.100000"});
}

TEST(RCShellEventTest, SilentCommandsLogNoCaptureAndAMissingRecorderIsSkipped) {
  test::LogCapture capture;
  auto logging = std::make_shared<EnhancedLogging>();
  logging->recorder = nullptr;
  RCShellEvent("true", false, "", "", logging, std::make_shared<FakeRemoteShell>()).execute(noInput());
  Logging::shared().logger().flush();
  EXPECT_TRUE(shellLines(capture).empty());
}

TEST(RCShellEventTest, AGoneServiceIsLoggedAtStartAndResult) {
  test::LogCapture capture;
  auto shell = std::make_shared<FakeRemoteShell>(RemoteShellResult{"", "boom", "exitCode: 1"});
  RCShellEvent event("false", false, "", "", std::weak_ptr<RemoteCommandLogging>(), shell);
  event.execute(noInput());
  ASSERT_TRUE(capture.waitForContaining("RCShellEvent", "outcome not logged"));
  EXPECT_EQ(
      shellLines(capture),
      (Lines{"enhancedLogging is nil",
             "Remote shell stream capture commandId=" + event.commandId + " stdoutBytes=0 stderrBytes=4",
             "stderr:\nboom",
             "enhancedLogging is nil; remote command outcome not logged (commandId: " + event.commandId +
                 ", exitCode: 1)"}));
}

TEST(RCShellEventTest, LongOutputIsCutAtWholeCharacters) {
  std::string exact(4096, 'x');
  EXPECT_EQ(RCShellEvent::capturedForLog(exact), exact);
  std::string euros;
  for (int i = 0; i < 4097; ++i)
    euros += "\xe2\x82\xac";
  auto cut = RCShellEvent::capturedForLog(euros);
  EXPECT_EQ(cut, euros.substr(0, 4096 * 3) + "\u2026 (truncated for internal log, total 12291 UTF-8 bytes)");
}

}  // namespace
}  // namespace orvanta
