#include "client/commandagent/ai_agent_shell_command_executor.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

#include "client/commandagent/annotate_stderr.h"
#include "client/commandagent/command_files.h"
#include "client/commandagent/output_file_reader.h"
#include "client/commandagent/shell_utils.h"
#include "client/commandagent/terminal_run_script.h"
#include "client/logging/logging.h"
#include "platform/terminal/child_process.h"

namespace orvanta {

namespace {

constexpr std::string_view kAiAgentShellCommandExecutorComponent = "AI Agent Controller";

using Clock = std::chrono::steady_clock;

Clock::time_point aiAgentShellCommandExecutorDeadlineAfter(double seconds) {
  double bounded = std::isfinite(seconds) ? std::min(std::max(seconds, 0.0), 1.0e7) : 1.0e7;
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
}

AIAgentElevatedTerminalSession::Options sessionOptions(const AIAgentShellCommandExecutor::Options& options) {
  return {options.outputPollInterval, options.commandTimeout, options.authTimeout, options.terminalHost,
          options.sudoPath,           options.postToMain,     options.clientPID};
}

// The two output files of a run, read incrementally.
struct CapturedOutput {
  explicit CapturedOutput(const std::filesystem::path& folder)
      : out(folder / "stdout.txt"), err(folder / "stderr.txt") {}
  std::pair<std::string, std::string> read() {
    out.poll();
    err.poll();
    return {out.text(), err.text()};
  }
  OutputFileReader out;
  OutputFileReader err;
};

}  // namespace

AIAgentShellCommandExecutor::AIAgentShellCommandExecutor(Options options)
    : outputPollInterval_(options.outputPollInterval),
      commandTimeout_(options.commandTimeout),
      host_(options.terminalHost),
      elevatedTerminalSession_(sessionOptions(options)) {}

AIAgentShellCommandExecutor::~AIAgentShellCommandExecutor() {
  cancelActiveCommand();
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> guard(workersLock_);
    workers.swap(workers_);
  }
  for (auto& worker : workers)
    worker.thread.join();
}

void AIAgentShellCommandExecutor::setOnElevatedSessionStateChanged(StateCallback callback) {
  elevatedTerminalSession_.setOnElevatedSessionStateChanged(std::move(callback));
}

void AIAgentShellCommandExecutor::execute(AIShellCommandRequest request,
                                          OutputCallback onOutput,
                                          Completion completion) {
  std::lock_guard<std::mutex> guard(workersLock_);
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished) {
      it->thread.join();
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
  auto& worker = workers_.emplace_back();
  worker.thread = std::thread([this, &worker, request = std::move(request), onOutput = std::move(onOutput),
                               completion = std::move(completion)] {
    run(request, onOutput, completion);
    worker.finished = true;
  });
}

void AIAgentShellCommandExecutor::cancelActiveCommand() {
  std::shared_ptr<AIAgentRunningCommand> active;
  {
    std::lock_guard<std::mutex> guard(executionLock_);
    active = activeRunningCommand_;
  }
  if (active)
    active->cancel();
}

void AIAgentShellCommandExecutor::run(const AIShellCommandRequest& request,
                                      const OutputCallback& onOutput,
                                      const Completion& completion) {
  auto running = std::make_shared<AIAgentRunningCommand>();
  {
    std::lock_guard<std::mutex> guard(executionLock_);
    activeRunningCommand_ = running;
  }
  const char* mode = request.runsElevated() ? "elevated" : request.keepTerminal ? "terminal" : "headless";
  Logging::shared().logger().debug(kAiAgentShellCommandExecutorComponent,
                                   "Running job " + request.jobId + " (" + mode + ").");
  if (request.runsElevated())
    elevatedTerminalSession_.runElevatedCommand(request, *running, onOutput, completion);
  else if (request.keepTerminal)
    runInTerminalWindow(request, *running, onOutput, completion);
  else
    runHeadless(request, *running, onOutput, completion);
  std::lock_guard<std::mutex> guard(executionLock_);
  if (activeRunningCommand_ == running)
    activeRunningCommand_.reset();
}

void AIAgentShellCommandExecutor::sleepSeconds(double seconds) const {
  if (std::isfinite(seconds) && seconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 60.0)));
}

CaptureDirectoryResult AIAgentShellCommandExecutor::makeCaptureDirectory(const std::string& prefix) {
  std::string error;
  auto folder = command_files::makePrivateFolder(prefix + "-", error);
  if (!folder)
    return AIAgentShellCommandExecutionResult{-1, "", error, [] {}};
  return CaptureFiles{*folder};
}

void AIAgentShellCommandExecutor::terminateProcessTree(pid_t pid) {
  if (pid < 1)
    return;
  platform::stopProcessGroup(pid, 0.5);
}

void AIAgentShellCommandExecutor::cancelTerminalCommand(const std::filesystem::path& cancelPath,
                                                        const std::filesystem::path& pidPath) {
  std::string ignored;
  command_files::writeAtomically(cancelPath, "", 0600, ignored);
  if (auto pid = command_files::readPIDFile(pidPath))
    terminateProcessTree(*pid);
}

void AIAgentShellCommandExecutor::runHeadless(const AIShellCommandRequest& request,
                                              AIAgentRunningCommand& running,
                                              const OutputCallback& onOutput,
                                              const Completion& completion) {
  auto directory = makeCaptureDirectory("orvanta-ai-agent");
  if (auto* failure = std::get_if<AIAgentShellCommandExecutionResult>(&directory)) {
    completion(*failure);
    return;
  }
  const auto folder = std::get<CaptureFiles>(directory).workURL;
  auto cleanup = [folder] { command_files::removeFolder(folder); };
  CapturedOutput output(folder);
  auto fail = [&](std::string message) {
    auto [out, err] = output.read();
    completion(AIAgentShellCommandExecutionResult{-1, out, std::move(message), cleanup});
  };

  std::string error;
  const auto commandPath = folder / "cmd.txt";
  if (!command_files::writeAtomically(commandPath, ShellUtils::commandFileData(request.command), 0600, error))
    return fail(error);
  if (!command_files::createEmpty(folder / "stdout.txt", error) ||
      !command_files::createEmpty(folder / "stderr.txt", error))
    return fail("Could not create AI agent capture files");
  int in = command_files::openForReading(commandPath);
  int out = ShellUtils::openForWriting(folder / "stdout.txt", error);
  int err = out >= 0 ? ShellUtils::openForWriting(folder / "stderr.txt", error) : -1;
  pid_t pid = -1;
  if (in >= 0 && out >= 0 && err >= 0) {
    // The command text reaches bash only as its standard input, never as an argument.
    platform::SpawnOptions options;
    options.standardInput = in;
    options.standardOutput = out;
    options.standardError = err;
    auto spawned = platform::spawnProcess({"/bin/bash", "-l", "-s"}, options);
    if (spawned)
      pid = *spawned;
    else
      error = spawned.error().message;
  } else if (in < 0 && error.empty()) {
    error = "Could not open the command file";
  }
  for (int fd : {in, out, err}) {
    if (fd >= 0)
      ::close(fd);
  }
  if (pid < 0)
    return fail(error);

  running.setOnCancel([pid] { terminateProcessTree(pid); });

  std::optional<int> status;
  bool timedOut = false;
  const auto deadline = aiAgentShellCommandExecutorDeadlineAfter(commandTimeout_);
  while (!(status = platform::reapIfExited(pid))) {
    if (Clock::now() >= deadline) {
      timedOut = true;
      terminateProcessTree(pid);
      break;
    }
    if (running.cancelled())
      break;
    sleepSeconds(outputPollInterval_);
    auto [stdoutText, stderrText] = output.read();
    if (onOutput)
      onOutput(stdoutText, stderrText);
  }
  const auto graceEnd = aiAgentShellCommandExecutorDeadlineAfter(3.0);
  while (!status && Clock::now() < graceEnd) {
    sleepSeconds(0.1);
    status = platform::reapIfExited(pid);
  }
  if (!status)
    platform::reapInBackground(pid);

  auto [stdoutText, stderrText] = output.read();
  const bool cancelled = running.cancelled();
  int exitCode = (timedOut || cancelled || !status) ? -1 : *status;
  completion(AIAgentShellCommandExecutionResult{
      exitCode, stdoutText, annotateStderr(stderrText, timedOut, cancelled, commandTimeout_), cleanup});
}

void AIAgentShellCommandExecutor::runInTerminalWindow(const AIShellCommandRequest& request,
                                                      AIAgentRunningCommand& running,
                                                      const OutputCallback& onOutput,
                                                      const Completion& completion) {
  auto directory = makeCaptureDirectory("orvanta-ai-agent-terminal");
  if (auto* failure = std::get_if<AIAgentShellCommandExecutionResult>(&directory)) {
    completion(*failure);
    return;
  }
  const auto folder = std::get<CaptureFiles>(directory).workURL;
  auto cleanup = [folder] { command_files::removeFolder(folder); };
  CapturedOutput output(folder);
  const auto commandPath = folder / "cmd.txt";
  const auto exitCodePath = folder / "exit.code";
  const auto pidPath = folder / "cmd.pid";
  const auto cancelPath = folder / "cancel";

  std::string error;
  if (!command_files::writeAtomically(commandPath, ShellUtils::commandFileData(request.command), 0600,
                                      error) ||
      !command_files::writeAtomically(folder / "run.sh",
                                      makeTerminalRunScript(commandPath, exitCodePath, pidPath, cancelPath,
                                                            folder / "stdout.txt", folder / "stderr.txt"),
                                      0700, error)) {
    auto [out, err] = output.read();
    completion(AIAgentShellCommandExecutionResult{-1, out, error, cleanup});
    return;
  }
  running.setOnCancel([cancelPath, pidPath] { cancelTerminalCommand(cancelPath, pidPath); });

  auto opened = host_ ? host_->open(folder, "run.sh", "") : orvanta::Expected<std::int64_t>(orvanta::Error{});
  if (!opened) {
    const auto& reason = opened.error().message;
    completion(AIAgentShellCommandExecutionResult{
        -1, "", reason.empty() ? "Could not open a terminal window." : reason, cleanup});
    return;
  }

  bool cancelled = false;
  const auto deadline = aiAgentShellCommandExecutorDeadlineAfter(commandTimeout_);
  while (Clock::now() < deadline) {
    if (command_files::exists(exitCodePath)) {
      int exitCode = command_files::readPIDFile(exitCodePath).value_or(-1);
      auto [out, err] = output.read();
      completion(AIAgentShellCommandExecutionResult{exitCode, out, err, cleanup});
      return;
    }
    if (running.cancelled()) {
      cancelled = true;
      std::string ignored;
      command_files::writeAtomically(cancelPath, "", 0600, ignored);
      break;
    }
    sleepSeconds(outputPollInterval_);
    if (!command_files::exists(exitCodePath) && onOutput) {
      auto [out, err] = output.read();
      onOutput(out, err);
    }
  }
  const bool timedOut = !cancelled && Clock::now() >= deadline;
  if (timedOut)
    cancelTerminalCommand(cancelPath, pidPath);
  const auto graceEnd = aiAgentShellCommandExecutorDeadlineAfter(3.0);
  while (!command_files::exists(exitCodePath) && Clock::now() < graceEnd)
    sleepSeconds(0.1);
  auto [out, err] = output.read();
  cancelled = running.cancelled();
  int exitCode = -1;
  if (!timedOut && !cancelled)
    exitCode = command_files::readPIDFile(exitCodePath).value_or(-1);
  completion(AIAgentShellCommandExecutionResult{
      exitCode, out, annotateStderr(err, timedOut, cancelled, commandTimeout_), cleanup});
}

}  // namespace orvanta
