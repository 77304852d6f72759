// The agent's removal program, run through pkexec by the uninstaller. It takes no arguments and touches only
// the locations fixed when it was built: the agent's install folder and its user units in the system's unit
// folder. Nothing it reads from its caller (environment, arguments) changes what it removes.
#include <cstdio>

#include "agent/remover/tarsel_removal.h"
#include "agent/remover/tarsel_remover_paths.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fprintf(stderr, "This program takes no arguments.\n");
    return 2;
  }
  std::string error;
  if (!tarsel::removeMatching(tarsel::kRemoverUnitFolder, tarsel::kRemoverUnitPrefix, ".service", &error))
    std::fprintf(stderr, "Removing the agent's units failed: %s\n", error.c_str());
  // The install folder decides the outcome: the agent is gone only when it is.
  if (!tarsel::removeTree(tarsel::kRemoverInstallFolder, &error)) {
    std::fprintf(stderr, "Removing the agent failed: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
