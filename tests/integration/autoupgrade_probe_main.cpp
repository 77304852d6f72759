// Enters like the support client up to the automatic-update command line: answers it and exits with its
// status, or says that the client would start normally.
#include <cstdio>
#include <string>
#include <vector>

#include "client/update/app_updater.h"
#include "client/update/auto_upgrade_command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv, argv + argc);
  if (const auto status = orvanta::handleAutoUpgradeCommandLine(arguments, orvanta::AppUpdater::shared()))
    return *status;
  std::puts("started normally");
  return 0;
}
