#pragma once

#include <memory>
#include <string>
#include <thread>

#include "client/commandagent/ai_agent_shell_command_executor.h"

namespace orvanta {

// What the AI-agent loop asks of the executor and its elevated session. The loop's tests run it with a fake;
// the program with `ShellCommandRunner` over the real executor.
class AIAgentCommandRunner {
 public:
  using OutputCallback = AIAgentShellCommandExecutor::OutputCallback;
  using Completion = AIAgentShellCommandExecutor::Completion;
  using StateCallback = AIAgentShellCommandExecutor::StateCallback;

  virtual ~AIAgentCommandRunner() = default;

  // Returns at once; the callbacks come from the run's own thread, the completion exactly once.
  virtual void execute(AIShellCommandRequest request, OutputCallback onOutput, Completion completion) = 0;
  virtual void cancelActiveCommand() = 0;
  // Ends the elevated session, if any.
  virtual void stopSession() = 0;
  // Brings the elevated session's password window to the front, if there is one.
  virtual void focusTerminal() = 0;
  // For the executor and its elevated session alike.
  virtual void setOnElevatedSessionStateChanged(StateCallback callback) = 0;
};

// The real executor. Its destructor waits for the runs to end, which a run's own thread cannot do: when the
// last holder lets go inside one of the run's callbacks, the executor is ended on a thread of its own.
class ShellCommandRunner final : public AIAgentCommandRunner {
 public:
  explicit ShellCommandRunner(AIAgentShellCommandExecutor::Options options)
      : executor_(std::make_unique<AIAgentShellCommandExecutor>(std::move(options))) {}
  ~ShellCommandRunner() override {
    if (insideRunCallback())
      std::thread([executor = std::move(executor_)] {}).detach();
  }

  void execute(AIShellCommandRequest request, OutputCallback onOutput, Completion completion) override {
    executor_->execute(
        std::move(request),
        [onOutput = std::move(onOutput)](const std::string& out, const std::string& err) {
          const CallbackScope scope;
          onOutput(out, err);
        },
        [completion = std::move(completion)](AIAgentShellCommandExecutionResult result) {
          const CallbackScope scope;
          completion(std::move(result));
        });
  }
  void cancelActiveCommand() override { executor_->cancelActiveCommand(); }
  void stopSession() override { executor_->elevatedTerminalSession().stopSession(); }
  void focusTerminal() override { executor_->elevatedTerminalSession().focusTerminal(); }
  void setOnElevatedSessionStateChanged(StateCallback callback) override {
    executor_->setOnElevatedSessionStateChanged(std::move(callback));
  }

 private:
  static bool& insideRunCallback() {
    thread_local bool inside = false;
    return inside;
  }
  struct CallbackScope {
    CallbackScope() { insideRunCallback() = true; }
    ~CallbackScope() { insideRunCallback() = false; }
  };

  std::unique_ptr<AIAgentShellCommandExecutor> executor_;
};

}  // namespace orvanta
