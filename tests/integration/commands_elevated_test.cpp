#include <signal.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <future>
#include <thread>

#include "client/commandagent/ai_agent_shell_command_executor.h"
#include "client/commandagent/command_files.h"
#include "platform/terminal/child_process.h"
#include "tests/integration/commands_test_support.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using State = AIAgentModel::ElevatedSessionState;

// Stands in for sudo: prompts on the terminal, accepts "good-password" and then runs its arguments with
// SUDO_UID set, as sudo does; three wrong answers end it as sudo ends.
constexpr const char* kFakeSudo = R"(#!/bin/bash
for attempt in 1 2 3; do
  printf '[sudo] password for tester: ' > /dev/tty
  IFS= read -r line < /dev/tty
  if [ "$line" = "good-password" ]; then
    SUDO_UID=$(id -u) exec "$@"
  fi
  echo "Sorry, try again." >&2
done
echo "sudo: 3 incorrect password attempts" >&2
exit 1
)";

constexpr const char* kWrongPasswordsText =
    "Sorry, try again.\nSorry, try again.\nSorry, try again.\nsudo: 3 incorrect password attempts\n";

class ElevatedSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    sudo_ = tmux_.folder() / "fake-sudo";
    ASSERT_TRUE(command_files::writeAtomically(sudo_, kFakeSudo, 0700, error)) << error;
  }

  void TearDown() override {
    executor_.reset();
    if (clientPID_ > 0) {
      ::kill(clientPID_, SIGKILL);
      platform::waitForExit(clientPID_);
    }
  }

  AIAgentShellCommandExecutor& executor(std::optional<pid_t> clientPID = std::nullopt) {
    AIAgentShellCommandExecutor::Options options;
    options.outputPollInterval = 0.1;
    options.commandTimeout = 30;
    options.authTimeout = 30;
    options.terminalHost = tmux_.host();
    options.sudoPath = sudo_.string();
    options.clientPID = clientPID;
    executor_ = std::make_unique<AIAgentShellCommandExecutor>(options);
    executor_->setOnElevatedSessionStateChanged([this](State state) { states_.record(state); });
    return *executor_;
  }

  AIAgentElevatedTerminalSession& session() { return executor_->elevatedTerminalSession(); }

  void runAdmin(std::string command, test::RunRecorder& recorder, bool keepTerminal = false) {
    AIShellCommandRequest request;
    request.jobId = "job";
    request.command = std::move(command);
    request.role = "admin";
    request.keepTerminal = keepTerminal;
    executor_->execute(
        request, [&recorder](const std::string& o, const std::string& e) { recorder.output(o, e); },
        [&recorder](AIAgentShellCommandExecutionResult r) { recorder.complete(std::move(r)); });
  }

  // The window of the session waiting for the password.
  std::int64_t passwordWindow() {
    std::optional<std::int64_t> id;
    test::eventually([&] {
      auto folder = session().workURL();
      id = folder ? AIAgentElevatedTerminalSession::readWindowID(*folder) : std::nullopt;
      return id.has_value();
    });
    EXPECT_TRUE(id);
    return id.value_or(-1);
  }

  // Starts a session and unlocks it.
  std::filesystem::path readySession() {
    auto ready =
        std::async(std::launch::async, [this] { return session().ensureReadySession(false, nullptr); });
    EXPECT_TRUE(states_.waitFor(State::waitingForPassword(), 30s));
    EXPECT_TRUE(tmux_.typeLine(passwordWindow(), "good-password"));
    auto result = ready.get();
    EXPECT_TRUE(std::holds_alternative<std::filesystem::path>(result));
    return std::holds_alternative<std::filesystem::path>(result) ? std::get<std::filesystem::path>(result)
                                                                 : std::filesystem::path();
  }

  test::TmuxServer tmux_;
  std::filesystem::path sudo_;
  test::StateRecorder states_;
  // Outlive the executor, whose runs report to them.
  std::array<test::RunRecorder, 3> recorders_;
  std::unique_ptr<AIAgentShellCommandExecutor> executor_;
  pid_t clientPID_ = -1;
};

TEST_F(ElevatedSessionTest, UnlockedSessionRunsCommandsAndServesTheNextInTheSameFolder) {
  ASSERT_TRUE(test::liveProcessesWithCommandLine({"sleep", "105.4711"}).empty()) << "left by another run";
  executor();
  auto& [first, second, third] = recorders_;
  runAdmin("echo as-root; echo note >&2; exit 5", first);
  ASSERT_TRUE(states_.waitFor(State::waitingForPassword(), 30s));
  ASSERT_TRUE(tmux_.typeLine(passwordWindow(), "good-password"));
  auto result = first.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, 5);
  EXPECT_EQ(result->stdoutText, "as-root\n");
  EXPECT_EQ(result->stderrText, "note\n");
  EXPECT_EQ(states_.states(),
            (std::vector<State>{State::launching(), State::waitingForPassword(), State::ready()}));
  auto folder = session().workURL();
  ASSERT_TRUE(folder);
  result->cleanup();
  // The clean-up and the root loop (which removes the job's process id file last) leave no job file behind.
  EXPECT_TRUE(test::eventually([&] {
    for (const auto& entry : std::filesystem::directory_iterator(*folder)) {
      if (entry.path().filename().string().starts_with("job-"))
        return false;
    }
    return true;
  }));

  runAdmin("echo again", second, true);
  auto again = second.waitForResult(30s);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->exitCode, 0);
  EXPECT_EQ(again->stdoutText, "again\n");
  EXPECT_EQ(session().workURL(), folder);
  EXPECT_EQ(tmux_.windows().size(), 1u);
  EXPECT_EQ(states_.states().size(), 3u);
  again->cleanup();

  // A cancelled root job is stopped by the root loop and says so.
  runAdmin("echo before; sleep 105.4711", third);
  ASSERT_TRUE(test::eventually([&] {
    return !test::liveProcessesWithCommandLine({"sleep", "105.4711"}).empty();
  }));
  executor_->cancelActiveCommand();
  auto cancelled = third.waitForResult(30s);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->exitCode, -1);
  EXPECT_EQ(cancelled->stdoutText, "before\n");
  EXPECT_EQ(cancelled->stderrText, "Command cancelled or timed out.\n\nAI agent command was cancelled.");
  EXPECT_TRUE(test::liveProcessesWithCommandLine({"sleep", "105.4711"}).empty());
  cancelled->cleanup();

  // Stopping: the root loop ends within a second, the folder goes after three.
  auto rootPID = command_files::readPIDFile(*folder / "root.pid");
  ASSERT_TRUE(rootPID);
  const auto stopped = std::chrono::steady_clock::now();
  session().stopSession();
  EXPECT_EQ(states_.states().back(), State::idle());
  EXPECT_FALSE(session().workURL());
  // How soon they go is the loop's own timing, which a loaded machine stretches: only the folder's
  // three seconds of grace are a lower bound here.
  EXPECT_TRUE(test::eventually([&] { return !platform::processIsAlive(*rootPID); }, 30s));
  EXPECT_TRUE(test::eventually([&] { return !std::filesystem::exists(*folder); }, 30s));
  EXPECT_GE(std::chrono::steady_clock::now() - stopped, 2900ms);
  EXPECT_TRUE(test::eventually([&] { return tmux_.windows().empty(); }));
}

TEST_F(ElevatedSessionTest, ThreeWrongPasswordsFailWithSudosText) {
  executor();
  auto& recorder = recorders_[0];
  runAdmin("echo never", recorder);
  ASSERT_TRUE(states_.waitFor(State::waitingForPassword(), 30s));
  auto window = passwordWindow();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(tmux_.typeLine(window, "wrong"));
  auto result = recorder.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, -1);
  EXPECT_EQ(result->stderrText, kWrongPasswordsText);
  ASSERT_TRUE(states_.waitFor(State::failed(kWrongPasswordsText), 30s));
  EXPECT_EQ(states_.states().back(), State::failed(kWrongPasswordsText));
  EXPECT_FALSE(session().workURL());
}

TEST_F(ElevatedSessionTest, ClosingTheWindowWhilePromptingFails) {
  executor();
  auto& recorder = recorders_[0];
  runAdmin("echo never", recorder);
  ASSERT_TRUE(states_.waitFor(State::waitingForPassword(), 30s));
  ASSERT_TRUE(tmux_.host()->close(passwordWindow()));
  auto result = recorder.waitForResult(30s);
  ASSERT_TRUE(result);
  const std::string text = "Elevated AI agent Terminal was closed before authentication completed.";
  EXPECT_EQ(result->exitCode, -1);
  EXPECT_EQ(result->stderrText, text);
  // The state is published on its own thread: it may come just after the result.
  ASSERT_TRUE(states_.waitFor(State::failed(text), 30s));
  EXPECT_EQ(states_.states().back(), State::failed(text));
}

TEST_F(ElevatedSessionTest, CancelWhileWaitingForThePasswordAbandonsTheSession) {
  executor();
  auto& recorder = recorders_[0];
  runAdmin("echo never", recorder);
  ASSERT_TRUE(states_.waitFor(State::waitingForPassword(), 30s));
  auto window = passwordWindow();
  auto folder = session().workURL();
  ASSERT_TRUE(folder);
  executor_->cancelActiveCommand();
  auto result = recorder.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, -1);
  EXPECT_EQ(result->stderrText, "AI agent command was cancelled.");
  // The state is published on its own thread: it may come just after the result.
  EXPECT_TRUE(test::eventually([&] { return states_.states().back() == State::idle(); }, 30s));
  EXPECT_TRUE(command_files::exists(*folder / "stop"));
  EXPECT_TRUE(test::eventually([&] { return !tmux_.host()->exists(window); }));
}

TEST_F(ElevatedSessionTest, TheRootLoopEndsWithTheClient) {
  std::string error;
  auto spawned = platform::spawnProcess({"/bin/sleep", "1000.4711"}, {});
  ASSERT_TRUE(spawned) << spawned.error().message;
  clientPID_ = *spawned;
  ASSERT_GT(clientPID_, 0);
  executor(clientPID_);
  auto folder = readySession();
  auto rootPID = command_files::readPIDFile(folder / "root.pid");
  ASSERT_TRUE(rootPID);
  ASSERT_TRUE(platform::processIsAlive(*rootPID));
  // A root job in progress ends with the client too.
  ASSERT_TRUE(command_files::writeAtomically(folder / "job-LONG.cmd", "sleep 107.4711\n", 0600, error));
  ASSERT_TRUE(command_files::writeAtomically(folder / "queue" / "job-LONG.job", "", 0600, error));
  ASSERT_TRUE(test::eventually([] {
    return !test::liveProcessesWithCommandLine({"sleep", "107.4711"}).empty();
  }));
  ::kill(clientPID_, SIGKILL);
  platform::waitForExit(clientPID_);
  clientPID_ = -1;
  EXPECT_TRUE(test::eventually([&] { return !platform::processIsAlive(*rootPID); }, 2000ms));
  EXPECT_TRUE(test::liveProcessesWithCommandLine({"sleep", "107.4711"}).empty());
}

TEST_F(ElevatedSessionTest, ACancelWrittenBeforeTheJobStartsKeepsItFromRunning) {
  executor();
  auto folder = readySession();
  std::string error;
  ASSERT_TRUE(command_files::writeAtomically(folder / "job-EARLY.cmd", "echo ran > ran.txt\n", 0600, error));
  ASSERT_TRUE(command_files::writeAtomically(folder / "job-EARLY.cancel", "", 0600, error));
  ASSERT_TRUE(command_files::writeAtomically(folder / "queue" / "job-EARLY.job", "", 0600, error));
  ASSERT_TRUE(test::eventually([&] { return command_files::exists(folder / "job-EARLY.done"); }));
  EXPECT_EQ(command_files::readSmallFile(folder / "job-EARLY.exit"), "124");
  EXPECT_EQ(command_files::readSmallFile(folder / "job-EARLY.stderr"), "Command cancelled or timed out.\n");
  EXPECT_EQ(command_files::readSmallFile(folder / "job-EARLY.stdout"), "");
}

TEST_F(ElevatedSessionTest, ClosingTheWindowStopsARunningRootJob) {
  executor();
  auto& recorder = recorders_[0];
  runAdmin("sleep 108.4711", recorder);
  ASSERT_TRUE(states_.waitFor(State::waitingForPassword(), 30s));
  auto window = passwordWindow();
  ASSERT_TRUE(tmux_.typeLine(window, "good-password"));
  ASSERT_TRUE(test::eventually([] {
    return !test::liveProcessesWithCommandLine({"sleep", "108.4711"}).empty();
  }));
  ASSERT_TRUE(tmux_.host()->close(window));
  auto result = recorder.waitForResult(30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitCode, -1);
  EXPECT_TRUE(
      result->stderrText.ends_with("Elevated AI agent Terminal was closed before command completed.") ||
      result->stderrText.ends_with("Elevated AI agent shell exited before command completed."))
      << result->stderrText;
  EXPECT_TRUE(test::eventually([] {
    return test::liveProcessesWithCommandLine({"sleep", "108.4711"}).empty();
  }));
}

TEST_F(ElevatedSessionTest, ALinkAtAJobFilesNameIsNeverWrittenThrough) {
  executor();
  auto folder = readySession();
  auto outside = tmux_.folder() / "outside";
  std::filesystem::create_directory(outside);
  std::string error;
  ASSERT_TRUE(command_files::writeAtomically(outside / "keep", "keep", 0600, error));
  ASSERT_TRUE(
      command_files::writeAtomically(folder / "job-PLANTED.cmd", "echo planted-output\n", 0600, error));
  std::filesystem::create_symlink(outside / "created-by-stdout", folder / "job-PLANTED.stdout");
  std::filesystem::create_symlink(outside / "keep", folder / "job-PLANTED.exit");
  std::filesystem::create_symlink(outside / "created-by-done", folder / "job-PLANTED.done");
  std::filesystem::create_symlink(outside / "keep", folder / "job-PLANTED.pid");
  ASSERT_TRUE(command_files::writeAtomically(folder / "queue" / "job-PLANTED.job", "", 0600, error));

  ASSERT_TRUE(test::eventually([&] {
    return command_files::exists(folder / "job-PLANTED.done") &&
           !std::filesystem::is_symlink(folder / "job-PLANTED.done");
  }));
  EXPECT_EQ(command_files::readSmallFile(outside / "keep"), "keep");
  EXPECT_FALSE(std::filesystem::exists(outside / "created-by-stdout"));
  EXPECT_FALSE(std::filesystem::exists(outside / "created-by-done"));
  EXPECT_EQ(command_files::readSmallFile(folder / "job-PLANTED.stdout"), "planted-output\n");
  EXPECT_EQ(command_files::readSmallFile(folder / "job-PLANTED.exit"), "0");
}

TEST_F(ElevatedSessionTest, TheRootLoopRefusesAFolderThatIsNotPrivate) {
  executor();
  std::filesystem::path folder;
  // Loosen the folder as soon as it exists, before sudo's bash checks it.
  auto loosen = std::async(std::launch::async, [&] {
    test::eventually([&] {
      auto current = session().workURL();
      if (current)
        folder = *current;
      return current.has_value();
    });
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::group_read | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
  });
  auto ready =
      std::async(std::launch::async, [this] { return session().ensureReadySession(false, nullptr); });
  loosen.get();
  ASSERT_TRUE(states_.waitFor(State::waitingForPassword(), 30s));
  ASSERT_TRUE(tmux_.typeLine(passwordWindow(), "good-password"));
  auto result = ready.get();
  ASSERT_TRUE(std::holds_alternative<ElevatedSessionError>(result));
  EXPECT_EQ(std::get<ElevatedSessionError>(result).message,
            "The session folder is not a private folder of the user who started the session.\n");

  EXPECT_FALSE(command_files::exists(folder / "ready"));
}

}  // namespace
}  // namespace orvanta
