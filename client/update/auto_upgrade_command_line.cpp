#include "client/update/auto_upgrade_command_line.h"

#include <algorithm>
#include <cctype>

#include "client/config/command_line_arguments.h"
#include "client/update/app_updater.h"

namespace orvanta {

namespace {

constexpr std::string_view kOption = "autoupgrade";

std::string lowered(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return result;
}

}  // namespace

std::optional<int> handleAutoUpgradeCommandLine(const CommandLineArguments& arguments, AppUpdater& updater) {
  const auto print = [&updater](const std::string& line) { updater.environment().print(line); };
  if (const auto value = arguments.value(kOption)) {
    updater.start();
    const std::string word = lowered(*value);
    const auto setFlags = [&updater](bool check, bool download) {
      updater.updaterObject()->setAutomaticallyChecksForUpdates(check);
      updater.updaterObject()->setAutomaticallyDownloadsUpdates(download);
    };
    if (word == lowered("Enabled")) {
      setFlags(true, true);
      print("autoupgrade is set to 'Enabled'");
    } else if (word == lowered("CheckOnly")) {
      setFlags(true, false);
      print("autoupgrade is set to 'CheckOnly'");
    } else if (word == lowered("Disabled")) {
      setFlags(false, false);
      print("autoupgrade is set to 'Disabled'");
    } else {
      print("Unknown autoupgrade value: '" + *value + "'");
      return 2;
    }
    return 0;
  }
  if (arguments.hasArgument(kOption)) {
    updater.start();
    const bool check = updater.updaterObject()->automaticallyChecksForUpdates();
    const bool download = updater.updaterObject()->automaticallyDownloadsUpdates();
    print(!check ? "Disabled" : (download ? "Enabled" : "CheckOnly"));
    return 0;
  }
  return std::nullopt;
}

std::optional<int> handleAutoUpgradeCommandLine() {
  return handleAutoUpgradeCommandLine(CommandLineArguments::shared(), AppUpdater::shared());
}

}  // namespace orvanta
