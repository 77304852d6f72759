#include "client/ui/shell/shell_commands.h"

namespace orvanta {

std::string checkForUpdatesLabel(const std::string& translation) {
  return translation + " \u2026";
}

std::vector<ShellCommand> shellCommands(AppShape /*shape*/,
                                        bool usedInTarsel,
                                        const std::function<std::string(std::string_view)>& localized) {
  // Both shapes offer the same set: in the headless one it is the only way to reach About and Quit.
  std::vector<ShellCommand> commands;
  commands.push_back({ShellCommandKind::about, "about", localized("AboutOrvanta"), ""});
  if (!usedInTarsel)
    commands.push_back({ShellCommandKind::checkForUpdates, "checkForUpdates",
                        checkForUpdatesLabel(localized("CheckForUpdates")), ""});
  // Quit asks the application delegate, which lets the client loop decide during a connected session.
  commands.push_back({ShellCommandKind::quit, "quit", localized("Quit"), "Ctrl+Q"});
  return commands;
}

}  // namespace orvanta
