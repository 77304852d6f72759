#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "client/commandagent/ai_agent_elevated_terminal_session.h"
#include "client/commandagent/ai_agent_running_command.h"
#include "client/commandagent/ai_agent_shell_command_execution_result.h"
#include "client/commandagent/events/ai_shell_command_request.h"
#include "platform/terminal/terminal_host.h"

namespace orvanta {

// Runs the technician's commands, one run per request: headless through a login bash with its output captured
// in files, in a terminal window through the wrapper script, or as root in the elevated session. Output is
// polled and reported whole; every run ends with exactly one result. Commands are stopped with their whole
// process group on a cancel or a time-out.
//
// Threads: `execute` returns at once; each run has a thread of its own, on which its callbacks come, one
// after another. `cancelActiveCommand` may be called from any thread.
class AIAgentShellCommandExecutor final {
 public:
  using OutputCallback = AIAgentElevatedTerminalSession::OutputCallback;
  using Completion = AIAgentElevatedTerminalSession::Completion;
  using StateCallback = AIAgentElevatedTerminalSession::StateCallback;

  struct Options {
    double outputPollInterval = 1.0;
    double commandTimeout = 1800;
    double authTimeout = 600;
    std::shared_ptr<platform::TerminalHost> terminalHost;
    std::string sudoPath = "/usr/bin/sudo";
    std::function<void(std::function<void()>)> postToMain;
    std::optional<pid_t> clientPID;
  };

  explicit AIAgentShellCommandExecutor(Options options);
  // Cancels the active run and waits for every run to end.
  ~AIAgentShellCommandExecutor();

  AIAgentShellCommandExecutor(const AIAgentShellCommandExecutor&) = delete;
  AIAgentShellCommandExecutor& operator=(const AIAgentShellCommandExecutor&) = delete;

  void execute(AIShellCommandRequest request, OutputCallback onOutput, Completion completion);
  // Cancels the active run, if any; again, or with nothing running, it does nothing.
  void cancelActiveCommand();
  // Also sets the elevated session's callback.
  void setOnElevatedSessionStateChanged(StateCallback callback);
  AIAgentElevatedTerminalSession& elevatedTerminalSession() { return elevatedTerminalSession_; }

  // Stops a process group: TERM, then KILL 0.5 s later when anything of it is left.
  static void terminateProcessTree(pid_t pid);

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  void run(const AIShellCommandRequest& request,
           const OutputCallback& onOutput,
           const Completion& completion);
  void runHeadless(const AIShellCommandRequest& request,
                   AIAgentRunningCommand& running,
                   const OutputCallback& onOutput,
                   const Completion& completion);
  void runInTerminalWindow(const AIShellCommandRequest& request,
                           AIAgentRunningCommand& running,
                           const OutputCallback& onOutput,
                           const Completion& completion);
  static CaptureDirectoryResult makeCaptureDirectory(const std::string& prefix);
  static void cancelTerminalCommand(const std::filesystem::path& cancelPath,
                                    const std::filesystem::path& pidPath);
  void sleepSeconds(double seconds) const;

  const double outputPollInterval_;
  const double commandTimeout_;
  const std::shared_ptr<platform::TerminalHost> host_;
  AIAgentElevatedTerminalSession elevatedTerminalSession_;

  std::mutex executionLock_;
  std::shared_ptr<AIAgentRunningCommand> activeRunningCommand_;

  std::mutex workersLock_;
  std::list<Worker> workers_;
};

}  // namespace orvanta
