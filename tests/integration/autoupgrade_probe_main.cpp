// Enters like the support client up to the automatic-update command line: answers it and exits with its
// status, or says that the client would start normally.
#include <cstdio>

#include "client/update/auto_upgrade_command_line.h"

int main() {
  if (const auto status = orvanta::handleAutoUpgradeCommandLine())
    return *status;
  std::puts("started normally");
  return 0;
}
