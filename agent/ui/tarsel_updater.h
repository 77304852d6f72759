#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/executor.h"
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

// Gives the updater the group identifier of the organisation whose key the agent loop accepted last, so that
// feed requests carry it. The loop reports from its own threads, often before the updater exists; the
// identifier waits on the main thread until one is attached. `set` may be called from any thread, `attach`
// on the main thread only.
class UpdaterGroupId final : public std::enable_shared_from_this<UpdaterGroupId> {
 public:
  static std::shared_ptr<UpdaterGroupId> create(orvanta::Executor mainExecutor);

  void set(std::string groupId);
  // None: the agent runs without updates and the identifier is kept for nothing.
  void attach(std::shared_ptr<orvanta::AppUpdater> updater);

 private:
  explicit UpdaterGroupId(orvanta::Executor mainExecutor) : main_(std::move(mainExecutor)) {}
  void apply();

  const orvanta::Executor main_;
  // Main thread only.
  std::optional<std::string> groupId_;
  std::shared_ptr<orvanta::AppUpdater> updater_;
};

}  // namespace tarsel
