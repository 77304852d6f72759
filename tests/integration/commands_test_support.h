#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/commandagent/events/ai_agent_model.h"
#include "client/commandagent/ai_agent_shell_command_execution_result.h"
#include "platform/terminal/terminal_host.h"

// Peers of the command tests: a private tmux server, the results a run delivers and the states a session
// publishes.
namespace orvanta::test {

// A tmux server of the test's own, on a socket in a private folder; killed with its windows at the end.
class TmuxServer final {
 public:
  TmuxServer();
  ~TmuxServer();
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  std::shared_ptr<platform::TerminalHost> host() const { return host_; }
  const std::filesystem::path& folder() const { return folder_; }
  // Types the text and Enter into the window.
  bool typeLine(std::int64_t windowID, const std::string& text) const;
  // The window ids the server has.
  std::vector<std::int64_t> windows() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  std::shared_ptr<platform::TerminalHost> host_;
};

// Collects a run's output calls and its one result.
class RunRecorder final {
 public:
  void output(const std::string& out, const std::string& err);
  void complete(AIAgentShellCommandExecutionResult result);
  std::optional<AIAgentShellCommandExecutionResult> waitForResult(std::chrono::seconds timeout);
  std::vector<std::pair<std::string, std::string>> outputs() const;
  int completions() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::pair<std::string, std::string>> outputs_;
  std::optional<AIAgentShellCommandExecutionResult> result_;
  int completions_ = 0;
};

// Records published session states (delivered on the publishing thread).
class StateRecorder final {
 public:
  void record(const AIAgentModel::ElevatedSessionState& state);
  std::vector<AIAgentModel::ElevatedSessionState> states() const;
  bool waitFor(const AIAgentModel::ElevatedSessionState& state, std::chrono::seconds timeout) const;

 private:
  mutable std::mutex lock_;
  std::vector<AIAgentModel::ElevatedSessionState> states_;
};

// Command lines of live (not zombie) processes whose command line is exactly `argv`.
std::vector<pid_t> liveProcessesWithCommandLine(const std::vector<std::string>& argv);

}  // namespace orvanta::test
