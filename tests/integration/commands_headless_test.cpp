#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "client/commandagent/ai_agent_shell_command_executor.h"
#include "client/commandagent/command_files.h"
#include "client/commandagent/shell_utils.h"
#include "tests/integration/commands_test_support.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

AIShellCommandRequest requestFor(std::string command) {
  AIShellCommandRequest request;
  request.jobId = "job";
  request.command = std::move(command);
  return request;
}

class HeadlessRunTest : public testing::Test {
 protected:
  std::unique_ptr<AIAgentShellCommandExecutor> makeExecutor(double commandTimeout = 60) {
    AIAgentShellCommandExecutor::Options options;
    options.outputPollInterval = 0.1;
    options.commandTimeout = commandTimeout;
    return std::make_unique<AIAgentShellCommandExecutor>(options);
  }

  void start(AIAgentShellCommandExecutor& executor, std::string command) {
    executor.execute(
        requestFor(std::move(command)),
        [this](const std::string& o, const std::string& e) { recorder_.output(o, e); },
        [this](AIAgentShellCommandExecutionResult result) { recorder_.complete(std::move(result)); });
  }

  test::RunRecorder recorder_;
};

TEST_F(HeadlessRunTest, ExitStatusAndBothStreamsComeWhole) {
  auto executor = makeExecutor();
  start(*executor, "echo out; echo err >&2; exit 3");
  auto result = recorder_.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 3);
  EXPECT_EQ(result->stdoutText, "out\n");
  EXPECT_EQ(result->stderrText, "err\n");
  result->cleanup();
  EXPECT_EQ(recorder_.completions(), 1);
}

TEST_F(HeadlessRunTest, TheCommandTextIsBashsInputAndStandardInputIsNotTheClients) {
  // Quotes, expansions and several lines reach bash as typed; a reader of standard input gets the rest of the
  // command file, never the client's terminal.
  auto executor = makeExecutor();
  start(*executor, "x='it'\\''s'\necho \"$x\" $((2+3))\nread -r line; echo \"read:$line\"\n# last line");
  auto result = recorder_.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
  EXPECT_EQ(result->stdoutText, "it's 5\nread:# last line\n");
  result->cleanup();
}

TEST_F(HeadlessRunTest, CancelStopsTheWholeTreeAndSaysSo) {
  auto executor = makeExecutor();
  const std::vector<std::string> sleeper{"sleep", "100.4711"};
  ASSERT_TRUE(test::liveProcessesWithCommandLine(sleeper).empty())
      << "another test left sleep 100.4711 running";
  start(*executor, "sleep 100.4711 & sleep 100.4711; wait");
  ASSERT_TRUE(test::eventually([&] { return test::liveProcessesWithCommandLine(sleeper).size() == 2; }));
  executor->cancelActiveCommand();
  executor->cancelActiveCommand();
  auto result = recorder_.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, -1);
  // bash may report its job's end before the signal ends bash itself.
  EXPECT_TRUE(result->stderrText.ends_with("AI agent command was cancelled.")) << result->stderrText;
  EXPECT_TRUE(test::eventually([&] { return test::liveProcessesWithCommandLine(sleeper).empty(); }, 2000ms));
  result->cleanup();
  // Nothing runs any more: another cancel does nothing.
  executor->cancelActiveCommand();
  EXPECT_EQ(recorder_.completions(), 1);
}

TEST_F(HeadlessRunTest, TimeOutStopsTheCommandWithTheNotice) {
  auto executor = makeExecutor(1.0);
  const std::vector<std::string> sleeper{"sleep", "101.4711"};
  start(*executor, "echo started; echo warn >&2; sleep 101.4711");
  auto result = recorder_.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, -1);
  EXPECT_EQ(result->stdoutText, "started\n");
  EXPECT_EQ(result->stderrText, "warn\n\nAI agent command timed out after 1 seconds.");
  EXPECT_TRUE(test::eventually([&] { return test::liveProcessesWithCommandLine(sleeper).empty(); }, 2000ms));
  result->cleanup();
}

TEST_F(HeadlessRunTest, OutputCallsCarryTheCompleteTexts) {
  auto executor = makeExecutor();
  start(*executor, "echo first; sleep 0.5; echo second; sleep 0.5");
  auto result = recorder_.waitForResult(30s);
  ASSERT_TRUE(result);
  auto outputs = recorder_.outputs();
  ASSERT_FALSE(outputs.empty());
  bool sawBoth = false;
  for (const auto& [out, err] : outputs) {
    EXPECT_TRUE(out == "" || out == "first\n" || out == "first\nsecond\n") << out;
    sawBoth = sawBoth || out == "first\nsecond\n";
  }
  EXPECT_TRUE(sawBoth);
  result->cleanup();

  test::RunRecorder quiet;
  executor->execute(
      requestFor("sleep 0.3"), [&](const std::string& o, const std::string& e) { quiet.output(o, e); },
      [&](AIAgentShellCommandExecutionResult r) { quiet.complete(std::move(r)); });
  auto silent = quiet.waitForResult(30s);
  ASSERT_TRUE(silent);
  ASSERT_FALSE(quiet.outputs().empty());
  for (const auto& [out, err] : quiet.outputs())
    EXPECT_TRUE(out.empty() && err.empty());
  silent->cleanup();
}

TEST_F(HeadlessRunTest, EndlessOutputStaysWithinTheCap) {
  auto executor = makeExecutor();
  start(*executor, "yes | head -c 50000000");
  auto result = recorder_.waitForResult(60s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 0);
  EXPECT_LE(result->stdoutText.size(), 8u * 1024 * 1024 + 100);
  EXPECT_NE(result->stdoutText.find("bytes of output left out"), std::string::npos);
  EXPECT_TRUE(result->stdoutText.starts_with("y\ny\n"));
  EXPECT_TRUE(result->stdoutText.ends_with("y\ny\n"));
  result->cleanup();
}

TEST_F(HeadlessRunTest, CleanupRemovesTheRunsFolder) {
  auto executor = makeExecutor();
  // The command finds its own folder through the file bash reads it from.
  start(*executor, "dirname \"$(readlink /proc/$$/fd/0)\"");
  auto result = recorder_.waitForResult(30s);
  ASSERT_TRUE(result);
  std::filesystem::path folder(result->stdoutText.substr(0, result->stdoutText.size() - 1));
  EXPECT_TRUE(folder.filename().string().starts_with("orvanta-ai-agent-")) << folder;
  EXPECT_TRUE(std::filesystem::exists(folder / "stdout.txt"));
  result->cleanup();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(ShellUtilsRunTest, CapturingRunsReportStatusAndBothStreams) {
  auto outcome = ShellUtils::runCapturingOutput("/bin/sh", {"-c", "echo o; echo e >&2; exit 2"});
  ASSERT_NE(outcome.terminated(), nullptr);
  EXPECT_EQ(*outcome.terminated(), (ShellRunOutcome::Terminated{2, "o\n", "e\n"}));
  auto missing = ShellUtils::runCapturingOutput("/nonexistent/tool", {});
  EXPECT_NE(missing.failedToLaunch(), nullptr);
  EXPECT_EQ(ShellUtils::runAndReadOutput("/bin/echo", {"a b"}), "a b\n");
  EXPECT_EQ(ShellUtils::runAndReadOutput("/nonexistent/tool", {}), "");
  EXPECT_EQ(ShellUtils::runAndReadOutput("/usr/bin/printf", {"\\377"}), std::nullopt);
  EXPECT_FALSE(ShellUtils::isProcessRunning(0));
  EXPECT_FALSE(ShellUtils::isProcessRunning(-5));
}

TEST(ShellUtilsRunTest, LaunchReturnsAtOnceAndTheProgramRuns) {
  std::string error;
  auto folder = command_files::makePrivateFolder("orvanta-launch-test-", error);
  ASSERT_TRUE(folder) << error;
  const auto marker = *folder / "marker";
  const auto started = std::chrono::steady_clock::now();
  ShellUtils::launch("/bin/sh", {"-c", "sleep 0.3; echo done > \"$0\"", marker.string()});
  EXPECT_LT(std::chrono::steady_clock::now() - started, 250ms);
  EXPECT_TRUE(test::eventually([&] { return command_files::readSmallFile(marker) == "done\n"; }));
  ShellUtils::launch("/nonexistent/tool", {});
  command_files::removeFolder(*folder);
}

}  // namespace
}  // namespace orvanta
