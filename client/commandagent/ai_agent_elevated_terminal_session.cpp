#include "client/commandagent/ai_agent_elevated_terminal_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "client/commandagent/annotate_stderr.h"
#include "client/commandagent/command_files.h"
#include "client/commandagent/elevated_job.h"
#include "client/commandagent/elevated_session_script.h"
#include "client/commandagent/output_file_reader.h"
#include "client/commandagent/shell_utils.h"
#include "platform/terminal/child_process.h"

namespace orvanta {

namespace {

using Clock = std::chrono::steady_clock;
using ElevatedState = AIAgentModel::ElevatedSessionState;

Clock::time_point deadlineAfter(double seconds) {
  double bounded = std::isfinite(seconds) ? std::min(std::max(seconds, 0.0), 1.0e7) : 1.0e7;
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounded));
}

bool restrictToOwner(const std::filesystem::path& folder, std::string& error) {
  if (::chmod(folder.c_str(), 0700) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

const char* const kClosedBeforeAuthentication =
    "Elevated AI agent Terminal was closed before authentication completed.";
const char* const kAuthenticationTimedOut = "Timed out waiting for elevated AI agent shell authentication.";
const char* const kExitedBeforeReady = "Elevated AI agent shell exited before it became ready.";
const char* const kExitedBeforeCompletion = "Elevated AI agent shell exited before command completed.";
const char* const kClosedBeforeCompletion = "Elevated AI agent Terminal was closed before command completed.";

}  // namespace

AIAgentElevatedTerminalSession::AIAgentElevatedTerminalSession(Options options)
    : outputPollInterval_(options.outputPollInterval),
      commandTimeout_(options.commandTimeout),
      authTimeout_(options.authTimeout),
      host_(std::move(options.terminalHost)),
      sudoPath_(std::move(options.sudoPath)),
      postToMain_(std::move(options.postToMain)),
      clientPID_(options.clientPID.value_or(::getpid())) {}

AIAgentElevatedTerminalSession::~AIAgentElevatedTerminalSession() {
  // The root shell does not outlive the session object: its loop is told to stop, its window closed and its folder
  // removed (which also ends the loop).
  std::optional<std::filesystem::path> folder;
  {
    std::lock_guard<std::mutex> guard(lock_);
    folder.swap(workURL_);
  }
  if (folder) {
    std::string ignored;
    command_files::writeAtomically(*folder / "stop", "", 0600, ignored);
    closeTerminalWindow(*folder);
    command_files::removeFolder(*folder);
  }
  std::vector<std::thread> scheduled;
  {
    std::lock_guard<std::mutex> guard(scheduledLock_);
    scheduled.swap(scheduled_);
  }
  for (auto& thread : scheduled)
    thread.join();
}

void AIAgentElevatedTerminalSession::setOnElevatedSessionStateChanged(StateCallback callback) {
  std::lock_guard<std::mutex> guard(lock_);
  onElevatedSessionStateChanged_ = std::move(callback);
}

std::optional<std::filesystem::path> AIAgentElevatedTerminalSession::workURL() const {
  std::lock_guard<std::mutex> guard(lock_);
  return workURL_;
}

void AIAgentElevatedTerminalSession::publishState(ElevatedState state) {
  StateCallback callback;
  {
    std::lock_guard<std::mutex> guard(lock_);
    callback = onElevatedSessionStateChanged_;
  }
  if (!callback)
    return;
  if (postToMain_)
    postToMain_([callback, state] { callback(state); });
  else
    callback(state);
}

bool AIAgentElevatedTerminalSession::isSessionReady(const std::filesystem::path& folder) {
  if (!command_files::exists(folder / "ready") || command_files::exists(folder / "session.exit"))
    return false;
  auto rootPID = command_files::readPIDFile(folder / "root.pid");
  return rootPID && ShellUtils::isProcessRunning(*rootPID);
}

std::optional<std::int64_t> AIAgentElevatedTerminalSession::readWindowID(
    const std::filesystem::path& folder) {
  return command_files::readInt64File(folder / "window.id");
}

void AIAgentElevatedTerminalSession::sleepSeconds(double seconds) const {
  if (std::isfinite(seconds) && seconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 60.0)));
}

std::variant<std::filesystem::path, ElevatedSessionError>
AIAgentElevatedTerminalSession::createSessionFolder() {
  std::string error;
  auto folder = command_files::makePrivateFolder(kFolderPrefix, error);
  if (!folder)
    return ElevatedSessionError{error};
  // The folder's path goes into a here-document; a line break in it could end that document early.
  if (folder->string().find('\n') != std::string::npos) {
    command_files::removeFolder(*folder);
    return ElevatedSessionError{"The temporary folder's path holds a line break."};
  }
  for (const char* name : {"queue", "running"}) {
    auto sub = *folder / name;
    if (::mkdir(sub.c_str(), 0700) != 0) {
      error = std::strerror(errno);
      return ElevatedSessionError{error};
    }
    if (!restrictToOwner(sub, error))
      return ElevatedSessionError{error};
  }
  auto start = platform::processStartTime(clientPID_).value_or(0);
  if (!command_files::writeAtomically(*folder / kScriptName,
                                      makeElevatedSessionScript(*folder, sudoPath_, clientPID_, start), 0700,
                                      error))
    return ElevatedSessionError{error};
  return *folder;
}

std::optional<ElevatedSessionError> AIAgentElevatedTerminalSession::launchTerminal(
    const std::filesystem::path& folder) {
  auto result = ShellUtils::openTerminalTab(*host_, folder, kScriptName, kTitle);
  if (!result)
    return ElevatedSessionError{result.error().message,
                                result.error().code == platform::kTerminalAutomationDenied};
  std::string error;
  if (!command_files::writeAtomically(folder / "window.id", std::to_string(*result), 0600, error)) {
    host_->close(*result);
    return ElevatedSessionError{error};
  }
  return std::nullopt;
}

void AIAgentElevatedTerminalSession::bringTerminalToFront(const std::filesystem::path& folder) {
  if (auto id = readWindowID(folder))
    ShellUtils::showTerminalWindow(*host_, *id);
}

void AIAgentElevatedTerminalSession::focusTerminal() {
  auto folder = workURL();
  if (folder)
    bringTerminalToFront(*folder);
}

void AIAgentElevatedTerminalSession::closeTerminalWindow(const std::filesystem::path& folder) {
  // Only without a recorded id is a window looked up by its title: a later session's window has the same one.
  if (auto id = readWindowID(folder)) {
    host_->close(*id);
    return;
  }
  host_->closeByTitle(kTitle);
}

void AIAgentElevatedTerminalSession::abandon(const std::filesystem::path& folder) {
  std::string ignored;
  command_files::writeAtomically(folder / "stop", "", 0600, ignored);
  closeTerminalWindow(folder);
  // Nothing uses the folder any more; a root loop that still runs ends once it is gone.
  const auto path = folder;
  schedule(3.0, [path] { command_files::removeFolder(path); });
}

void AIAgentElevatedTerminalSession::discardSession(const std::filesystem::path& folder) {
  clearWorkURL(folder);
  std::string ignored;
  command_files::writeAtomically(folder / "stop", "", 0600, ignored);
  closeTerminalWindow(folder);
  command_files::removeFolder(folder);
  publishState(ElevatedState::idle());
}

bool AIAgentElevatedTerminalSession::clearWorkURL(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> guard(lock_);
  if (workURL_ != folder)
    return false;
  workURL_.reset();
  return true;
}

ElevatedSessionError AIAgentElevatedTerminalSession::fail(const std::filesystem::path& folder,
                                                          std::string message) {
  publishState(ElevatedState::failed(message));
  clearWorkURL(folder);
  abandon(folder);
  return ElevatedSessionError{std::move(message)};
}

std::variant<std::filesystem::path, ElevatedSessionError> AIAgentElevatedTerminalSession::ensureReadySession(
    bool focus,
    const OutputCallback& onOutput,
    const AIAgentRunningCommand* running) {
  std::optional<std::filesystem::path> ready;
  std::optional<std::filesystem::path> stale;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (workURL_ && isSessionReady(*workURL_)) {
      ready = workURL_;
    } else if (workURL_) {
      stale = workURL_;
      workURL_.reset();
    }
  }
  if (ready) {
    if (focus)
      bringTerminalToFront(*ready);
    return *ready;
  }
  if (stale)
    discardSession(*stale);

  publishState(ElevatedState::launching());
  auto created = createSessionFolder();
  if (auto* error = std::get_if<ElevatedSessionError>(&created)) {
    publishState(ElevatedState::failed(error->message));
    return *error;
  }
  const auto folder = std::get<std::filesystem::path>(created);
  {
    std::lock_guard<std::mutex> guard(lock_);
    workURL_ = folder;
  }
  if (auto error = launchTerminal(folder)) {
    publishState(error->automationDenied ? ElevatedState::terminalAutomationDenied()
                                         : ElevatedState::failed(error->message));
    clearWorkURL(folder);
    // No window opened, so nothing runs in the folder.
    command_files::removeFolder(folder);
    return *error;
  }

  publishState(ElevatedState::waitingForPassword());
  const auto deadline = deadlineAfter(authTimeout_);
  while (Clock::now() < deadline) {
    if (isSessionReady(folder)) {
      publishState(ElevatedState::ready());
      auto windowID = readWindowID(folder);
      if (focus) {
        bringTerminalToFront(folder);
      } else {
        sleepSeconds(0.5);
        ShellUtils::hideTerminal(*host_, kTitle, windowID);
      }
      return folder;
    }
    if (command_files::exists(folder / "session.exit")) {
      auto text = command_files::readSmallFile(folder / "session.stderr", 1 << 20);
      return fail(folder, text ? validUTF8(*text) : kExitedBeforeReady);
    }
    if (!command_files::exists(folder / "ready")) {
      auto runner = command_files::readPIDFile(folder / "runner.pid");
      if (runner && !ShellUtils::isProcessRunning(*runner))
        return fail(folder, kClosedBeforeAuthentication);
    }
    const bool cancelled = running != nullptr && running->cancelled();
    if (cancelled || workURL() != folder) {
      // Cancelled, or stopped by stopSession (which already asked the root loop to end and publishes idle).
      if (clearWorkURL(folder))
        publishState(ElevatedState::idle());
      abandon(folder);
      return ElevatedSessionError{annotateStderr("", false, true, commandTimeout_), false, true};
    }
    sleepSeconds(outputPollInterval_);
    if (onOutput)
      onOutput("", "");
  }
  return fail(folder, kAuthenticationTimedOut);
}

void AIAgentElevatedTerminalSession::runElevatedCommand(const AIShellCommandRequest& request,
                                                        AIAgentRunningCommand& running,
                                                        const OutputCallback& onOutput,
                                                        const Completion& completion) {
  auto ready = ensureReadySession(request.keepTerminal, onOutput, &running);
  if (auto* error = std::get_if<ElevatedSessionError>(&ready)) {
    completion(AIAgentShellCommandExecutionResult{-1, "", error->localizedDescription(), [] {}});
    return;
  }
  const auto folder = std::get<std::filesystem::path>(ready);
  auto job = std::make_shared<ElevatedJob>(folder, "job-" + command_files::newUpperCaseUUID());
  auto cleanup = [job] { job->removeFiles(); };
  if (auto error = job->submit(request.command)) {
    completion(AIAgentShellCommandExecutionResult{-1, "", *error, cleanup});
    return;
  }
  running.setOnCancel([job] { job->requestCancel(); });

  const auto deadline = deadlineAfter(commandTimeout_);
  auto sessionLost = [&](const char* message) {
    auto [out, err] = job->readOutput();
    publishState(ElevatedState::failed(message));
    if (clearWorkURL(folder))
      abandon(folder);
    completion(AIAgentShellCommandExecutionResult{-1, out, err + "\n" + message, cleanup});
  };
  while (Clock::now() < deadline) {
    if (command_files::exists(job->file("done"))) {
      auto [out, err] = job->readOutput();
      auto code = command_files::readPIDFile(job->file("exit")).value_or(-1);
      completion(AIAgentShellCommandExecutionResult{code, out, err, cleanup});
      return;
    }
    if (command_files::exists(folder / "session.exit")) {
      sessionLost(kExitedBeforeCompletion);
      return;
    }
    auto rootPID = command_files::readPIDFile(folder / "root.pid");
    if (!rootPID || !ShellUtils::isProcessRunning(*rootPID)) {
      sessionLost(kClosedBeforeCompletion);
      return;
    }
    if (running.cancelled()) {
      job->requestCancel();
      break;
    }
    sleepSeconds(outputPollInterval_);
    if (onOutput) {
      auto [out, err] = job->readOutput();
      onOutput(out, err);
    }
  }
  const bool timedOut = Clock::now() >= deadline;
  if (timedOut)
    job->requestCancel();
  const auto graceEnd = deadlineAfter(3.0);
  while (!command_files::exists(job->file("done")) && Clock::now() < graceEnd)
    sleepSeconds(0.1);
  auto [out, err] = job->readOutput();
  completion(AIAgentShellCommandExecutionResult{
      -1, out, annotateStderr(err, timedOut, running.cancelled(), commandTimeout_), cleanup});
}

void AIAgentElevatedTerminalSession::stopSession() {
  publishState(ElevatedState::idle());
  std::optional<std::filesystem::path> folder;
  {
    std::lock_guard<std::mutex> guard(lock_);
    folder = workURL_;
    workURL_.reset();
  }
  if (!folder)
    return;
  std::string ignored;
  command_files::writeAtomically(*folder / "stop", "", 0600, ignored);
  const auto path = *folder;
  schedule(1.0, [this, path] {
    closeTerminalWindow(path);
    sleepSeconds(2.0);
    command_files::removeFolder(path);
  });
}

void AIAgentElevatedTerminalSession::schedule(double delaySeconds, std::function<void()> work) {
  std::lock_guard<std::mutex> guard(scheduledLock_);
  scheduled_.emplace_back([this, delaySeconds, work = std::move(work)] {
    sleepSeconds(delaySeconds);
    work();
  });
}

}  // namespace orvanta
