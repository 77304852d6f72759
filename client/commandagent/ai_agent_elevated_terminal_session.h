#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "client/commandagent/ai_agent_running_command.h"
#include "client/commandagent/ai_agent_shell_command_execution_result.h"
#include "client/commandagent/events/ai_agent_model.h"
#include "client/commandagent/events/ai_shell_command_request.h"
#include "platform/terminal/terminal_host.h"

namespace orvanta {

// Why an elevated session could not be made ready.
struct ElevatedSessionError {
  std::string message;
  bool automationDenied = false;
  bool cancelled = false;  // the command was cancelled, or the session stopped, while it waited

  const std::string& localizedDescription() const { return message; }
};

// Runs commands as root in a terminal window that the user unlocks through sudo's own prompt; the password
// never passes through the client. sudo starts a fixed root bash whose loop serves job files in a private
// session folder; the same session serves later admin commands until it stops or fails.
//
// Threads: `runElevatedCommand` blocks its caller (the executor's worker); `stopSession` and `focusTerminal`
// may be called from any thread meanwhile. State changes reach the callback through `postToMain`, in order.
class AIAgentElevatedTerminalSession final {
 public:
  using StateCallback = std::function<void(AIAgentModel::ElevatedSessionState)>;
  using OutputCallback = std::function<void(const std::string& stdoutText, const std::string& stderrText)>;
  using Completion = std::function<void(AIAgentShellCommandExecutionResult)>;

  static constexpr const char* kTitle = "AI Agent: Admin Password";
  static constexpr const char* kFolderPrefix = "orvanta-ai-agent-admin-";
  static constexpr const char* kScriptName = "run-admin-session.sh";

  struct Options {
    double outputPollInterval = 1.0;
    double commandTimeout = 1800;
    double authTimeout = 600;
    std::shared_ptr<platform::TerminalHost> terminalHost;
    std::string sudoPath = "/usr/bin/sudo";
    // Runs a task on the main thread; without one, states are delivered on the publishing thread.
    std::function<void(std::function<void()>)> postToMain;
    // The process whose end ends the root loop; this process when none.
    std::optional<pid_t> clientPID;
  };

  explicit AIAgentElevatedTerminalSession(Options options);
  // Ends the current session as `stopSession` does, at once, then waits for the window closings and folder
  // removals scheduled earlier.
  ~AIAgentElevatedTerminalSession();

  AIAgentElevatedTerminalSession(const AIAgentElevatedTerminalSession&) = delete;
  AIAgentElevatedTerminalSession& operator=(const AIAgentElevatedTerminalSession&) = delete;

  void setOnElevatedSessionStateChanged(StateCallback callback);

  // The ready session folder, starting a session and waiting for authentication when there is none. The wait
  // also ends when `running` is cancelled or the session is stopped.
  std::variant<std::filesystem::path, ElevatedSessionError> ensureReadySession(
      bool focus,
      const OutputCallback& onOutput,
      const AIAgentRunningCommand* running = nullptr);

  // Runs the request's command as a root job until it ends; calls completion exactly once.
  void runElevatedCommand(const AIShellCommandRequest& request,
                          AIAgentRunningCommand& running,
                          const OutputCallback& onOutput,
                          const Completion& completion);

  // Asks the root loop to end, closes the window 1 s later and removes the folder 3 s later; returns at once.
  void stopSession();
  // Brings the session's window to the front.
  void focusTerminal();
  void publishState(AIAgentModel::ElevatedSessionState state);

  // Ready: the root loop said so, sudo has not ended and the root bash is alive.
  static bool isSessionReady(const std::filesystem::path& folder);
  static std::optional<std::int64_t> readWindowID(const std::filesystem::path& folder);

  // The current session folder, if any.
  std::optional<std::filesystem::path> workURL() const;

 private:
  std::variant<std::filesystem::path, ElevatedSessionError> createSessionFolder();
  std::optional<ElevatedSessionError> launchTerminal(const std::filesystem::path& folder);
  void bringTerminalToFront(const std::filesystem::path& folder);
  void closeTerminalWindow(const std::filesystem::path& folder);
  // Ends what may run in the folder: "stop" for the root loop, then the window is closed and, 3 s later, the
  // folder removed.
  void abandon(const std::filesystem::path& folder);
  void discardSession(const std::filesystem::path& folder);
  // Clears the work folder when it is still `folder`; false when it had changed (the session was stopped).
  bool clearWorkURL(const std::filesystem::path& folder);
  ElevatedSessionError fail(const std::filesystem::path& folder, std::string message);
  void sleepSeconds(double seconds) const;
  void schedule(double delaySeconds, std::function<void()> work);

  const double outputPollInterval_;
  const double commandTimeout_;
  const double authTimeout_;
  const std::shared_ptr<platform::TerminalHost> host_;
  const std::string sudoPath_;
  const std::function<void(std::function<void()>)> postToMain_;
  const pid_t clientPID_;

  mutable std::mutex lock_;
  std::optional<std::filesystem::path> workURL_;
  StateCallback onElevatedSessionStateChanged_;

  std::mutex scheduledLock_;
  std::vector<std::thread> scheduled_;
};

}  // namespace orvanta
