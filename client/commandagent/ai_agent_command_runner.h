#pragma once

#include <memory>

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

class ShellCommandRunner final : public AIAgentCommandRunner {
 public:
  explicit ShellCommandRunner(AIAgentShellCommandExecutor::Options options)
      : executor_(std::make_unique<AIAgentShellCommandExecutor>(std::move(options))) {}

  void execute(AIShellCommandRequest request, OutputCallback onOutput, Completion completion) override {
    executor_->execute(std::move(request), std::move(onOutput), std::move(completion));
  }
  void cancelActiveCommand() override { executor_->cancelActiveCommand(); }
  void stopSession() override { executor_->elevatedTerminalSession().stopSession(); }
  void focusTerminal() override { executor_->elevatedTerminalSession().focusTerminal(); }
  void setOnElevatedSessionStateChanged(StateCallback callback) override {
    executor_->setOnElevatedSessionStateChanged(std::move(callback));
  }

 private:
  std::unique_ptr<AIAgentShellCommandExecutor> executor_;
};

}  // namespace orvanta
