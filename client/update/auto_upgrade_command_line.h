#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta {

class AppUpdater;

// The automatic-update mode from the command line, read or set without any user interface:
//   autoupgrade=Enabled | CheckOnly | Disabled   (the word in any case) sets both engine flags
//   autoupgrade                                   prints the current mode
// `arguments` are the process's arguments, the program path first. Nothing when the option is absent (the
// program starts normally); otherwise the line is printed and the exit status is given: 0, or 2 for a word
// that is none of the three (so that an install script sees its mistake).
std::optional<int> handleAutoUpgradeCommandLine(const std::vector<std::string>& arguments,
                                                AppUpdater& updater);

}  // namespace orvanta
