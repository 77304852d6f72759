#include "agent/ui/tarsel_updater.h"

#include "agent/service/agent_configuration.h"
#include "client/logging/logging.h"
#include "client/update/qt/update_window_qt.h"
#include "client/update/updater_object.h"

namespace tarsel {

void backgroundCheckOnClose(orvanta::UpdaterObject& updater, bool& isUserInitiatedCheck) {
  if (updater.sessionInProgress() || !updater.automaticallyChecksForUpdates())
    return;
  isUserInitiatedCheck = false;
  updater.checkForUpdatesInBackground();
}

orvanta::AppUpdaterEnvironment agentUpdaterEnvironment() {
  auto environment = orvanta::AppUpdaterEnvironment::standard();
  environment.mainExecutor = orvanta::qtMainExecutor();
  environment.makeWindow = [] { return std::make_unique<orvanta::QtUpdateWindow>(); };
  environment.applicationName = "OrvantaTarsel";
  environment.feedURL = [] { return AgentConfiguration::shared().updateFeedURL; };
  environment.publicKey = [] { return AgentConfiguration::shared().updatePublicKey; };
  return environment;
}

std::shared_ptr<orvanta::AppUpdater> startAgentUpdater(orvanta::AppUpdaterEnvironment environment) {
  const auto configured = [](const auto& read) {
    const auto value = read ? read() : std::nullopt;
    return value && !value->empty();
  };
  if (!configured(environment.feedURL) || !configured(environment.publicKey)) {
    orvanta::Logging::shared().logger().info(
        "AppUpdater", "No update feed and key configured for the agent: updates are off");
    return nullptr;
  }
  auto updater = orvanta::AppUpdater::create(std::move(environment));
  updater->allowImmediateInstallation = true;
  updater->allowRelaunchAfterUpdate = true;
  updater->start();
  if (auto object = updater->updaterObject())
    object->setAutomaticallyDownloadsUpdates(true);
  std::weak_ptr<orvanta::AppUpdater> weak = updater;
  updater->installRequestedHandler = [weak] {
    if (auto self = weak.lock())
      self->answerHeldReply(orvanta::AppUpdater::UpdateChoice::install);
  };
  return updater;
}

std::shared_ptr<UpdaterGroupId> UpdaterGroupId::create(orvanta::Executor mainExecutor,
                                                       std::shared_ptr<orvanta::Scheduler> scheduler,
                                                       std::chrono::milliseconds launchWait) {
  return std::shared_ptr<UpdaterGroupId>(
      new UpdaterGroupId(std::move(mainExecutor), std::move(scheduler), launchWait));
}

void UpdaterGroupId::set(std::string groupId) {
  main_([self = shared_from_this(), groupId = std::move(groupId)]() mutable {
    self->groupId_ = std::move(groupId);
    self->apply();
  });
}

void UpdaterGroupId::attach(std::shared_ptr<orvanta::AppUpdater> updater) {
  updater_ = std::move(updater);
  if (updater_ && !groupId_ && scheduler_) {
    launchDeadline_ = scheduler_->schedule(launchWait_, [weak = weak_from_this(), main = main_] {
      main([weak] {
        if (auto self = weak.lock())
          self->checkOnLaunch();
      });
    });
  }
  apply();
}

void UpdaterGroupId::apply() {
  if (!updater_ || !groupId_)
    return;
  updater_->tarselGroupID = *groupId_;
  checkOnLaunch();
}

void UpdaterGroupId::checkOnLaunch() {
  if (!updater_ || launchChecked_)
    return;
  launchChecked_ = true;
  launchDeadline_.cancel();
  if (!groupId_)
    orvanta::Logging::shared().logger().info(
        "AppUpdater", "No group key accepted yet: the check at launch goes without the group identifier");
  updater_->checkForUpdatesOnLaunch();
}

}  // namespace tarsel
