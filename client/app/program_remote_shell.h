#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/framework/services/services.h"
#include "client/media/input/remote_command_logging.h"
#include "client/media/input/remote_shell.h"
#include "client/transport/channels/remote_control_channel_delegate.h"

namespace platform {
class TerminalHost;
}  // namespace platform

namespace orvanta {

// The technician's shell commands on "rc", run by the command agent's shell utilities: plainly with their
// output captured, or visibly in a terminal window of `terminal`.
class ShellUtilsRemoteShell final : public RemoteShell {
 public:
  explicit ShellUtilsRemoteShell(std::shared_ptr<platform::TerminalHost> terminal);

  RemoteShellResult runCapturingOutput(const std::string& path,
                                       const std::vector<std::string>& arguments) override;
  RemoteShellResult runInTerminal(const std::string& command, double timeLimit, double pollInterval) override;

 private:
  const std::shared_ptr<platform::TerminalHost> terminal_;
};

// The shell commands' activity-log records go to the recorder through the registry's enhanced-logging
// service, while it has a connection.
class RegistryRemoteCommandLogging final : public RemoteCommandLogging {
 public:
  explicit RegistryRemoteCommandLogging(std::weak_ptr<Services> services);
  std::shared_ptr<RemoteCommandRecorder> xpcService() override;

 private:
  const std::weak_ptr<Services> services_;
};

// What every shell command of the remote-control loop runs with: one shell and one record keeper for the
// process, handed out by the returned function.
std::function<RemoteShellEnvironment()> programShellEnvironment(std::weak_ptr<Services> services);

}  // namespace orvanta
