#pragma once

#include <optional>

namespace orvanta {

class AppUpdater;
class CommandLineArguments;

// The automatic-update mode from the command line, read or set without any user interface:
//   autoupgrade=Enabled | CheckOnly | Disabled   (the word in any case) sets both engine flags
//   autoupgrade                                   prints the current mode
// The option name is matched with its case, the word without. Nothing when the option is absent (the program
// starts normally, the updater untouched); otherwise the line is printed and the exit status is given: 0, or 2
// for a word that is none of the three (so that an install script sees its mistake).
std::optional<int> handleAutoUpgradeCommandLine(const CommandLineArguments& arguments, AppUpdater& updater);

// The process's command line and the shared driver.
std::optional<int> handleAutoUpgradeCommandLine();

}  // namespace orvanta
