#pragma once

#include <memory>

#include "client/update/app_updater.h"

namespace orvanta {
class UpdaterObject;
}

namespace tarsel {

// Closing the configure window asks for a background update check: not while an update session runs and not
// with automatic checks off; otherwise the check is no longer one the person started.
void backgroundCheckOnClose(orvanta::UpdaterObject& updater, bool& isUserInitiatedCheck);

// What the agent's updater is built with: the program's environment, run on the Qt main thread, showing the
// update window, with the agent's name and its own feed and signing key from its configuration.
orvanta::AppUpdaterEnvironment agentUpdaterEnvironment();

// The agent's updater, started: immediate installation with relaunch, automatic downloads, the check at
// launch, and an install request answering the held offer at once. None (logged) when the feed or the key is
// not configured: the agent then runs without updates.
std::shared_ptr<orvanta::AppUpdater> startAgentUpdater(orvanta::AppUpdaterEnvironment environment);

}  // namespace tarsel
