#include "client/media/input/rc_shell_event.h"

#include "client/logging/logging.h"
#include "client/media/input/uuid_string.h"

namespace orvanta {

namespace {

constexpr const char* kRcShellEventComponent = "RCShellEvent";
constexpr size_t kLogCharacters = 4096;
constexpr double kTerminalTimeLimit = 604800;  // seven days
constexpr double kTerminalPollInterval = 0.1;

// The byte length of the first `count` UTF-8 characters (continuation bytes do not start one).
size_t prefixBytes(const std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (characters == count)
        return i;
      ++characters;
    }
  }
  return text.size();
}

}  // namespace

RCShellEvent::RCShellEvent(std::string command,
                           bool keepTerminal,
                           std::string cli,
                           std::string role,
                           std::weak_ptr<RemoteCommandLogging> enhancedLogging,
                           std::shared_ptr<RemoteShell> shell)
    : command(std::move(command)),
      keepTerminal(keepTerminal),
      commandId(newUuidString()),
      cli(std::move(cli)),
      role(std::move(role)),
      enhancedLogging(std::move(enhancedLogging)),
      shell_(std::move(shell)) {}

std::string RCShellEvent::capturedForLog(const std::string& text) {
  size_t cut = prefixBytes(text, kLogCharacters);
  if (cut == text.size())
    return text;
  return text.substr(0, cut) + "\u2026 (truncated for internal log, total " + std::to_string(text.size()) +
         " UTF-8 bytes)";
}

void RCShellEvent::execute(OVIO&) {
  auto& logger = Logging::shared().logger();
  if (auto logging = enhancedLogging.lock()) {
    if (auto recorder = logging->xpcService())
      recorder->logRemoteCommand(cli, role, "Execute command with id: " + commandId, command);
  } else {
    logger.error(kRcShellEventComponent, "enhancedLogging is nil");
  }

  RemoteShellResult result;
  if (!shell_) {
    result.description = "error: -1, errorDescription: no shell to run the command";
  } else if (keepTerminal) {
    result = shell_->runInTerminal(command, kTerminalTimeLimit, kTerminalPollInterval);
  } else {
    // The command text is one argument of bash, never part of a second shell string.
    result = shell_->runCapturingOutput("/bin/bash", {"-l", "-c", command});
  }
  capturedStandardOutput = result.standardOutput;
  capturedStandardError = result.standardError;

  if (!capturedStandardOutput.empty() || !capturedStandardError.empty()) {
    logger.debug(kRcShellEventComponent, "Remote shell stream capture commandId=" + commandId +
                                             " stdoutBytes=" + std::to_string(capturedStandardOutput.size()) +
                                             " stderrBytes=" + std::to_string(capturedStandardError.size()));
    if (!capturedStandardOutput.empty())
      logger.debug(kRcShellEventComponent, "stdout:\n" + capturedForLog(capturedStandardOutput));
    if (!capturedStandardError.empty())
      logger.debug(kRcShellEventComponent, "stderr:\n" + capturedForLog(capturedStandardError));
  }

  if (auto logging = enhancedLogging.lock()) {
    if (auto recorder = logging->xpcService())
      recorder->logRemoteCommand(cli, role, "Command result for id: " + commandId, result.description);
  } else {
    logger.error(kRcShellEventComponent,
                 "enhancedLogging is nil; remote command outcome not logged (commandId: " + commandId + ", " +
                     result.description + ")");
  }
}

}  // namespace orvanta
