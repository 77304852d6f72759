#include "client/app/program_remote_shell.h"

#include <utility>

#include "client/collaboration/recorder_connection.h"
#include "client/collaboration/the_enhanced_logging_service.h"
#include "client/commandagent/shell_utils.h"
#include "platform/terminal/terminal_host.h"

namespace orvanta {

namespace {

RemoteShellResult resultOf(const ShellRunOutcome& outcome) {
  return {outcome.standardOutput(), outcome.standardError(), outcome.description()};
}

// One connection's records; the connection is looked up when the shell command asks, so a recorder that went
// away in between takes nothing.
class ConnectionCommandRecorder final : public RemoteCommandRecorder {
 public:
  explicit ConnectionCommandRecorder(std::shared_ptr<RecorderConnection> connection)
      : connection_(std::move(connection)) {}

  void logRemoteCommand(const std::string& cli,
                        const std::string& role,
                        const std::string& command,
                        const std::string& details) override {
    connection_->logRemoteCommand(cli, role, command, details);
  }

 private:
  const std::shared_ptr<RecorderConnection> connection_;
};

}  // namespace

ShellUtilsRemoteShell::ShellUtilsRemoteShell(std::shared_ptr<platform::TerminalHost> terminal)
    : terminal_(std::move(terminal)) {}

RemoteShellResult ShellUtilsRemoteShell::runCapturingOutput(const std::string& path,
                                                            const std::vector<std::string>& arguments) {
  return resultOf(ShellUtils::runCapturingOutput(path, arguments));
}

RemoteShellResult ShellUtilsRemoteShell::runInTerminal(const std::string& command,
                                                       double timeLimit,
                                                       double pollInterval) {
  if (!terminal_)
    return resultOf(ShellRunOutcome::FailedToLaunch{.errorCode = -1,
                                                    .errorDescription = "No terminal to run the command in",
                                                    .standardOutput = {},
                                                    .standardError = {}});
  return resultOf(ShellUtils::runInTerminal(*terminal_, command, timeLimit, pollInterval));
}

RegistryRemoteCommandLogging::RegistryRemoteCommandLogging(std::weak_ptr<Services> services)
    : services_(std::move(services)) {}

std::shared_ptr<RemoteCommandRecorder> RegistryRemoteCommandLogging::xpcService() {
  auto services = services_.lock();
  auto service =
      std::dynamic_pointer_cast<TheEnhancedLoggingService>(services ? services->enhancedLogging() : nullptr);
  auto connection = service ? service->connection() : nullptr;
  if (!connection)
    return nullptr;
  return std::make_shared<ConnectionCommandRecorder>(std::move(connection));
}

std::function<RemoteShellEnvironment()> programShellEnvironment(std::weak_ptr<Services> services) {
  auto shell = std::make_shared<ShellUtilsRemoteShell>(platform::makeXtermTerminalHost());
  auto logging = std::make_shared<RegistryRemoteCommandLogging>(std::move(services));
  return [shell, logging] { return RemoteShellEnvironment{.shell = shell, .enhancedLogging = logging}; };
}

}  // namespace orvanta
