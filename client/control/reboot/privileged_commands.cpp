#include "client/control/reboot/privileged_commands.h"

#include "client/control/reboot/child_process.h"
#include "base/log/secret_mask.h"

namespace orvanta {

namespace {

std::string withoutSecret(std::string text, const std::optional<std::string>& secret) {
  if (!secret || secret->empty())
    return text;
  const std::string mask = platform::maskSecret(*secret);
  for (auto at = text.find(*secret); at != std::string::npos; at = text.find(*secret, at + mask.size()))
    text.replace(at, secret->size(), mask);
  return text;
}

}  // namespace

std::vector<std::string> PrivilegedCommands::elevated(const PrivilegedCommand& command, bool withPassword) {
  // -k: a password cached from earlier use is not enough; -p "": no prompt text in the output.
  std::vector<std::string> arguments = withPassword
                                           ? std::vector<std::string>{"sudo", "-S", "-k", "-p", "", "--"}
                                           : std::vector<std::string>{"pkexec"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  return arguments;
}

std::optional<RebootInstallError> PrivilegedCommands::run(const std::vector<PrivilegedCommand>& commands,
                                                          const std::optional<std::string>& password) {
  const std::string input = password ? *password + "\n" : std::string();
  for (const auto& command : commands) {
    auto result = ChildProcess::run(elevated(command, password.has_value()), input);
    if (!result.started) {
      return RebootInstallError{RebootInstallError::AppleScript{
          -1, "could not start " + std::string(password ? "sudo" : "pkexec")}};
    }
    if (result.exitStatus != 0) {
      std::string message = command.empty() ? std::string() : command.front();
      if (!result.output.empty())
        message += ": " + withoutSecret(result.output, password);
      return RebootInstallError{RebootInstallError::AppleScript{result.exitStatus, message}};
    }
  }
  return std::nullopt;
}

std::optional<RebootInstallError> PrivilegedCommands::checkPassword(const std::string& password) {
  return run({{"true"}}, password);
}

bool PrivilegedCommands::launch(const PrivilegedCommand& command,
                                const std::optional<std::string>& password) {
  return ChildProcess::launch(elevated(command, password.has_value()), password ? *password + "\n" : "");
}

}  // namespace orvanta
