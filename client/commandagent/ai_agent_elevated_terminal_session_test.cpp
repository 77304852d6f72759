#include "client/commandagent/ai_agent_elevated_terminal_session.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <thread>

#include "client/commandagent/ai_agent_shell_command_executor.h"
#include "client/commandagent/command_files.h"
#include "client/commandagent/shell_utils.h"
#include "platform/terminal/fake_terminal_host.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using ElevatedState = AIAgentModel::ElevatedSessionState;

// What the session leaves for us, kept per test.
class SessionFixture : public testing::Test {
 protected:
  std::unique_ptr<AIAgentElevatedTerminalSession> makeSession(double authTimeout = 10) {
    AIAgentElevatedTerminalSession::Options options;
    options.outputPollInterval = 0.02;
    options.commandTimeout = 10;
    options.authTimeout = authTimeout;
    options.terminalHost = host_;
    options.postToMain = [this](std::function<void()> task) {
      std::lock_guard<std::mutex> guard(lock_);
      mainQueue_.push_back(std::move(task));
    };
    auto session = std::make_unique<AIAgentElevatedTerminalSession>(options);
    session->setOnElevatedSessionStateChanged([this](ElevatedState state) { delivered_.push_back(state); });
    return session;
  }

  // Runs what was posted to the main thread, in order.
  std::vector<ElevatedState> runMainQueue() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard<std::mutex> guard(lock_);
      tasks.swap(mainQueue_);
    }
    for (auto& task : tasks)
      task();
    return delivered_;
  }

  // Makes the fake window behave like an unlocked root loop: ready, with a live root process (ours).
  void unlockOnOpen() {
    host_->onOpen([](const std::filesystem::path& folder) {
      std::string error;
      command_files::writeAtomically(folder / "root.pid", std::to_string(::getpid()), 0600, error);
      command_files::writeAtomically(folder / "ready", "", 0600, error);
    });
  }

  static AIShellCommandRequest adminRequest(std::string command) {
    AIShellCommandRequest request;
    request.jobId = "j";
    request.command = std::move(command);
    request.role = "admin";
    return request;
  }

  std::shared_ptr<platform::FakeTerminalHost> host_ = std::make_shared<platform::FakeTerminalHost>();
  std::mutex lock_;
  std::deque<std::function<void()>> mainQueue_;
  std::vector<ElevatedState> delivered_;
};

TEST_F(SessionFixture, StatesReachTheCallbackOnlyThroughTheMainQueueInOrder) {
  auto session = makeSession();
  session->publishState(ElevatedState::launching());
  session->stopSession();
  EXPECT_TRUE(delivered_.empty());
  EXPECT_EQ(runMainQueue(), (std::vector<ElevatedState>{ElevatedState::launching(), ElevatedState::idle()}));
  EXPECT_EQ(host_->opens(), 0);
}

TEST_F(SessionFixture, RefusedAutomationLeavesNoSessionAndTheNextCommandTriesAgain) {
  host_->failOpens("Not authorized to send Apple events to Terminal.", true);
  auto session = makeSession();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    AIAgentRunningCommand running;
    std::optional<AIAgentShellCommandExecutionResult> result;
    session->runElevatedCommand(adminRequest("id"), running, nullptr,
                                [&](AIAgentShellCommandExecutionResult r) { result = std::move(r); });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitCode, -1);
    EXPECT_EQ(result->stderrText, "Not authorized to send Apple events to Terminal.");
    EXPECT_FALSE(session->workURL());
    EXPECT_EQ(host_->opens(), attempt);
  }
  EXPECT_EQ(runMainQueue(), (std::vector<ElevatedState>{
                                ElevatedState::launching(), ElevatedState::terminalAutomationDenied(),
                                ElevatedState::launching(), ElevatedState::terminalAutomationDenied()}));
}

TEST_F(SessionFixture, AWindowThatDoesNotOpenWithoutAReasonGetsTheDefaultText) {
  host_->failOpens(std::string());
  auto session = makeSession();
  auto result = session->ensureReadySession(false, nullptr);
  ASSERT_TRUE(std::holds_alternative<ElevatedSessionError>(result));
  const std::string text = "Could not launch elevated AI agent Terminal session.";
  EXPECT_EQ(std::get<ElevatedSessionError>(result).message, text);
  EXPECT_EQ(runMainQueue().back(), ElevatedState::failed(text));
}

TEST_F(SessionFixture, AuthenticationTimeOutAbandonsTheSession) {
  auto session = makeSession(0.3);
  int emptyOutputs = 0;
  auto result = session->ensureReadySession(false, [&](const std::string& out, const std::string& err) {
    EXPECT_TRUE(out.empty() && err.empty());
    ++emptyOutputs;
  });
  ASSERT_TRUE(std::holds_alternative<ElevatedSessionError>(result));
  const std::string text = "Timed out waiting for elevated AI agent shell authentication.";
  EXPECT_EQ(std::get<ElevatedSessionError>(result).message, text);
  EXPECT_GT(emptyOutputs, 3);
  EXPECT_EQ(runMainQueue(),
            (std::vector<ElevatedState>{ElevatedState::launching(), ElevatedState::waitingForPassword(),
                                        ElevatedState::failed(text)}));
  // The abandoned root loop is told to stop and its window is closed.
  ASSERT_EQ(host_->closed().size(), 1u);
  EXPECT_TRUE(host_->windows().empty());
  EXPECT_FALSE(session->workURL());
}

TEST_F(SessionFixture, AReadySessionIsReusedFocusedAndStopped) {
  unlockOnOpen();
  auto session = makeSession();
  test::LogCapture log;
  auto first = session->ensureReadySession(false, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(first));
  const auto folder = std::get<std::filesystem::path>(first);
  EXPECT_TRUE(folder.filename().string().starts_with("orvanta-ai-agent-admin-"));
  EXPECT_EQ(host_->hides(), 1);
  EXPECT_TRUE(log.waitForContaining("ShellUtils", "Hid Terminal window"));
  EXPECT_EQ(host_->windows().begin()->second.title, "AI Agent: Admin Password");
  EXPECT_EQ(host_->windows().begin()->second.scriptName, "run-admin-session.sh");

  auto second = session->ensureReadySession(true, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(second));
  EXPECT_EQ(std::get<std::filesystem::path>(second), folder);
  EXPECT_EQ(host_->opens(), 1);
  EXPECT_EQ(host_->shows(), 1);
  session->focusTerminal();
  EXPECT_EQ(host_->shows(), 2);
  EXPECT_EQ(runMainQueue(),
            (std::vector<ElevatedState>{ElevatedState::launching(), ElevatedState::waitingForPassword(),
                                        ElevatedState::ready()}));

  session->stopSession();
  EXPECT_TRUE(command_files::exists(folder / "stop"));
  EXPECT_TRUE(test::eventually([&] { return host_->windows().empty(); }, 3000ms));
  EXPECT_TRUE(std::filesystem::exists(folder));
  EXPECT_TRUE(test::eventually([&] { return !std::filesystem::exists(folder); }, 5000ms));
}

TEST_F(SessionFixture, ASessionWhoseRootShellIsGoneIsDiscardedAndReplaced) {
  unlockOnOpen();
  auto session = makeSession();
  auto first = session->ensureReadySession(false, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(first));
  const auto folder = std::get<std::filesystem::path>(first);
  std::string error;
  // A process id that is not alive: the window was closed.
  ASSERT_TRUE(command_files::writeAtomically(folder / "root.pid", "0", 0600, error));
  runMainQueue();
  delivered_.clear();
  auto second = session->ensureReadySession(false, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(second));
  EXPECT_NE(std::get<std::filesystem::path>(second), folder);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(runMainQueue(),
            (std::vector<ElevatedState>{ElevatedState::idle(), ElevatedState::launching(),
                                        ElevatedState::waitingForPassword(), ElevatedState::ready()}));
  session->stopSession();
}

TEST_F(SessionFixture, AReadySessionEndsWithItsObject) {
  unlockOnOpen();
  auto session = makeSession();
  auto ready = session->ensureReadySession(false, nullptr);
  ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(ready));
  const auto folder = std::get<std::filesystem::path>(ready);
  session.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(host_->windows().empty());
}

TEST_F(SessionFixture, HidingWithoutAWindowIdLogsAndFails) {
  test::LogCapture log;
  EXPECT_FALSE(ShellUtils::hideTerminal(*host_, "AI Agent: Admin Password", std::nullopt));
  EXPECT_TRUE(log.waitFor("ShellUtils",
                          "Failed to hide Terminal tab (title: AI Agent: Admin Password, windowID: nil)."));
}

TEST_F(SessionFixture, TheExecutorChoosesTheModeByRoleAndKeepTerminal) {
  // The headless runs are login shells: an empty home keeps the machine's profile out of the test.
  std::string error;
  auto home = command_files::makePrivateFolder("orvanta-home-", error);
  ASSERT_TRUE(home) << error;
  const std::string previousHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", home->c_str(), 1);
  struct Case {
    std::optional<std::string> role;
    bool keepTerminal;
    int opens;
    std::string stderrText;
    int exitCode;
  };
  const std::vector<Case> cases{
      {"ADMIN", false, 1, "no terminal here", -1},
      {"admin", true, 1, "no terminal here", -1},
      {"administrator", true, 1, "no terminal here", -1},
      {std::nullopt, true, 1, "no terminal here", -1},
      {std::nullopt, false, 0, "", 5},
      {"administrator", false, 0, "", 5},
  };
  for (const auto& c : cases) {
    auto host = std::make_shared<platform::FakeTerminalHost>();
    host->failOpens("no terminal here");
    AIAgentShellCommandExecutor::Options options;
    options.outputPollInterval = 0.02;
    options.terminalHost = host;
    AIAgentShellCommandExecutor executor(options);
    AIShellCommandRequest request;
    request.jobId = "j";
    request.command = "exit 5";
    request.role = c.role;
    request.keepTerminal = c.keepTerminal;
    std::mutex lock;
    std::optional<AIAgentShellCommandExecutionResult> result;
    executor.execute(request, nullptr, [&](AIAgentShellCommandExecutionResult r) {
      std::lock_guard<std::mutex> guard(lock);
      result = std::move(r);
    });
    ASSERT_TRUE(test::eventually([&] {
      std::lock_guard<std::mutex> guard(lock);
      return result.has_value();
    }));
    std::lock_guard<std::mutex> guard(lock);
    const std::string label = c.role.value_or("<none>") + (c.keepTerminal ? " kept" : "");
    EXPECT_EQ(host->opens(), c.opens) << label;
    EXPECT_EQ(result->exitCode, c.exitCode) << label;
    EXPECT_EQ(result->stderrText, c.stderrText) << label;
    if (c.opens == 1) {
      EXPECT_EQ(host->windows().size(), 0u);
    }
    result->cleanup();
  }
  ::setenv("HOME", previousHome.c_str(), 1);
  command_files::removeFolder(*home);
}

}  // namespace
}  // namespace orvanta
