#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// The two application shapes: one main window, or none of its own (launch option hideUI).
enum class AppShape { windowed, headless };

enum class ShellCommandKind { about, checkForUpdates, quit };

// One command of the application's menu.
struct ShellCommand {
  ShellCommandKind kind;
  // Stable name for views and tests: "about", "checkForUpdates", "quit".
  std::string id;
  std::string label;
  // Portable key sequence text ("Ctrl+Q"); empty for none.
  std::string shortcut;

  friend bool operator==(const ShellCommand&, const ShellCommand&) = default;
};

// The commands both shapes offer, in menu order: About, the manual update check (not in the copy the agent
// carries: the agent updates it), Quit. There is deliberately no command that opens a new window.
// `localized` gives the user's text for a translation key.
std::vector<ShellCommand> shellCommands(AppShape shape,
                                        bool usedInTarsel,
                                        const std::function<std::string(std::string_view)>& localized);

// The label of the update item: the translation, a space and a horizontal ellipsis.
std::string checkForUpdatesLabel(const std::string& translation);

}  // namespace orvanta
