#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "client/commandagent/ai_agent_shell_command_executor.h"
#include "client/commandagent/command_files.h"
#include "client/commandagent/shell_utils.h"
#include "client/commandagent/terminal_run_script.h"
#include "platform/terminal/child_process.h"
#include "tests/integration/commands_test_support.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

std::string readText(const std::filesystem::path& path) {
  return command_files::readSmallFile(path, 1 << 20).value_or("<missing>");
}

TEST(TmuxTerminalHostTest, WindowsOpenRunTheScriptAndClose) {
  test::TmuxServer tmux;
  auto host = tmux.host();
  auto folder = tmux.folder() / "work";
  std::filesystem::create_directory(folder);
  std::string error;
  ASSERT_TRUE(command_files::writeAtomically(folder / "run.sh",
                                             "#!/bin/bash\npwd > here; exec sleep 104.4711\n", 0700, error));
  auto opened = host->open(folder, "run.sh", "Some Title");
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE(test::eventually([&] { return readText(folder / "here") == folder.string() + "\n"; }));
  EXPECT_TRUE(host->exists(*opened));
  EXPECT_TRUE(host->show(*opened));
  EXPECT_TRUE(host->hide(*opened));
  EXPECT_FALSE(host->exists(*opened + 1000));
  EXPECT_FALSE(host->show(*opened + 1000));
  EXPECT_FALSE(host->close(*opened + 1000));

  auto second = host->open(folder, "run.sh", "Other");
  ASSERT_TRUE(second);
  EXPECT_TRUE(host->close(*opened));
  EXPECT_FALSE(host->exists(*opened));
  EXPECT_TRUE(host->exists(*second));
  EXPECT_FALSE(host->closeByTitle("No Such Title"));
  EXPECT_TRUE(host->closeByTitle("Other"));
  EXPECT_FALSE(host->exists(*second));
}

class TerminalModeTest : public testing::Test {
 protected:
  std::unique_ptr<AIAgentShellCommandExecutor> makeExecutor(double commandTimeout = 60) {
    AIAgentShellCommandExecutor::Options options;
    options.outputPollInterval = 0.1;
    options.commandTimeout = commandTimeout;
    options.terminalHost = tmux_.host();
    return std::make_unique<AIAgentShellCommandExecutor>(options);
  }
  std::optional<AIAgentShellCommandExecutionResult> run(AIAgentShellCommandExecutor& executor,
                                                        std::string command) {
    AIShellCommandRequest request;
    request.jobId = "job";
    request.command = std::move(command);
    request.keepTerminal = true;
    executor.execute(
        request, [this](const std::string& o, const std::string& e) { recorder_.output(o, e); },
        [this](AIAgentShellCommandExecutionResult r) { recorder_.complete(std::move(r)); });
    return recorder_.waitForResult(60s);
  }

  test::TmuxServer tmux_;
  test::RunRecorder recorder_;
};

TEST_F(TerminalModeTest, TheWrappersExitCodeIsTheResult) {
  auto executor = makeExecutor();
  auto result = run(*executor, "echo shown; echo problem >&2; exit 7");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 7);
  EXPECT_EQ(result->stdoutText, "shown\n");
  EXPECT_EQ(result->stderrText, "problem\n");
  // The window stays open at a login shell after the command.
  EXPECT_EQ(tmux_.windows().size(), 1u);
  result->cleanup();
}

TEST_F(TerminalModeTest, AnExitCodeFileThatIsNoNumberGivesMinusOne) {
  auto executor = makeExecutor();
  // The command writes the exit-code file itself, in the folder of the file it is read from.
  auto result =
      run(*executor, "printf 'abc' > \"$(dirname \"$(readlink /proc/$$/fd/0)\")/exit.code\"; sleep 5");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, -1);
  result->cleanup();
}

TEST(TerminalRunScriptTest, CancelRecords124AndKeepsTheOutputsTail) {
  test::TmuxServer tmux;
  auto folder = tmux.folder() / "run";
  std::filesystem::create_directory(folder);
  std::string error;
  ASSERT_TRUE(command_files::writeAtomically(
      folder / "cmd.txt",
      "for i in 1 2 3; do echo line$i; done; echo tail >&2; sleep 102.4711 & sleep 102.4711\n", 0600, error));
  ASSERT_TRUE(command_files::writeAtomically(
      folder / "run.sh",
      makeTerminalRunScript(folder / "cmd.txt", folder / "exit.code", folder / "cmd.pid", folder / "cancel",
                            folder / "stdout.txt", folder / "stderr.txt"),
      0700, error));
  auto opened = tmux.host()->open(folder, "run.sh", "");
  ASSERT_TRUE(opened);
  ASSERT_TRUE(test::eventually([&] { return readText(folder / "stderr.txt") == "tail\n"; }));
  auto pid = command_files::readPIDFile(folder / "cmd.pid");
  ASSERT_TRUE(pid);
  ASSERT_TRUE(command_files::writeAtomically(folder / "cancel", "", 0600, error));
  ASSERT_TRUE(test::eventually([&] { return command_files::exists(folder / "exit.code"); }, 2000ms));
  EXPECT_EQ(readText(folder / "exit.code"), "124");
  EXPECT_EQ(readText(folder / "stdout.txt"), "line1\nline2\nline3\n");
  EXPECT_FALSE(platform::processGroupIsAlive(*pid));
}

TEST(TerminalRunScriptTest, ACancelAfterTheEndChangesNothing) {
  test::TmuxServer tmux;
  auto folder = tmux.folder() / "run";
  std::filesystem::create_directory(folder);
  std::string error;
  ASSERT_TRUE(command_files::writeAtomically(folder / "cmd.txt", "exit 3", 0600, error));
  ASSERT_TRUE(command_files::writeAtomically(
      folder / "run.sh",
      makeTerminalRunScript(folder / "cmd.txt", folder / "exit.code", folder / "cmd.pid", folder / "cancel",
                            folder / "stdout.txt", folder / "stderr.txt"),
      0700, error));
  ASSERT_TRUE(tmux.host()->open(folder, "run.sh", ""));
  ASSERT_TRUE(test::eventually([&] { return command_files::exists(folder / "exit.code"); }));
  ASSERT_TRUE(command_files::writeAtomically(folder / "cancel", "", 0600, error));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(readText(folder / "exit.code"), "3");
}

TEST(RunInTerminalTest, GivesTheCommandsStatusAndOutputAndRemovesItsFolder) {
  test::TmuxServer tmux;
  auto outcome = ShellUtils::runInTerminal(*tmux.host(), "echo hi; echo there >&2; exit 4", 30, 0.1);
  ASSERT_NE(outcome.terminated(), nullptr) << outcome.description();
  EXPECT_EQ(*outcome.terminated(), (ShellRunOutcome::Terminated{4, "hi\n", "there\n"}));

  auto slow = ShellUtils::runInTerminal(*tmux.host(), "echo partial; sleep 103.4711", 1, 0.1);
  ASSERT_NE(slow.timedOut(), nullptr) << slow.description();
  EXPECT_EQ(slow.standardOutput(), "partial\n");
  EXPECT_EQ(slow.description(), "status: timedOutAfter1s (command exit code not captured)");
}

}  // namespace
}  // namespace orvanta
