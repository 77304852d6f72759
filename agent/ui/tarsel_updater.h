#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/executor.h"
#include "base/scheduler.h"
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

// The agent's updater, started: immediate installation with relaunch, automatic downloads, and an install
// request answering the held offer at once. Its check at launch is left to UpdaterGroupId. None (logged) when
// the feed or the key is not configured: the agent then runs without updates.
std::shared_ptr<orvanta::AppUpdater> startAgentUpdater(orvanta::AppUpdaterEnvironment environment);

// Gives the updater the group identifier of the organisation whose key the agent loop accepted last, so that
// feed requests carry it, and holds the updater's check at launch until the first identifier is known: the
// agent starts before its key is validated, and a check sent then would go without the identifier. Without
// an identifier within `launchWait` (no key stored, the service out of reach) the check goes without it.
// The loop reports from its own threads, often before the updater exists; the identifier waits on the main
// thread until one is attached. `set` may be called from any thread, `attach` on the main thread only.
class UpdaterGroupId final : public std::enable_shared_from_this<UpdaterGroupId> {
 public:
  static constexpr std::chrono::seconds kLaunchWait{30};

  static std::shared_ptr<UpdaterGroupId> create(orvanta::Executor mainExecutor,
                                                std::shared_ptr<orvanta::Scheduler> scheduler,
                                                std::chrono::milliseconds launchWait = kLaunchWait);

  void set(std::string groupId);
  // The updater whose launch check waits here. None: the agent runs without updates and the identifier is
  // kept for nothing.
  void attach(std::shared_ptr<orvanta::AppUpdater> updater);

 private:
  UpdaterGroupId(orvanta::Executor mainExecutor,
                 std::shared_ptr<orvanta::Scheduler> scheduler,
                 std::chrono::milliseconds launchWait)
      : main_(std::move(mainExecutor)), scheduler_(std::move(scheduler)), launchWait_(launchWait) {}
  void apply();
  void checkOnLaunch();

  const orvanta::Executor main_;
  const std::shared_ptr<orvanta::Scheduler> scheduler_;
  const std::chrono::milliseconds launchWait_;
  // Main thread only.
  std::optional<std::string> groupId_;
  std::shared_ptr<orvanta::AppUpdater> updater_;
  bool launchChecked_ = false;
  orvanta::TimerHandle launchDeadline_;
};

}  // namespace tarsel
