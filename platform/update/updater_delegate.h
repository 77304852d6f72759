#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/update/update_item.h"

namespace platform::update {

class Updater;

// What the updater asks of and tells its owner; every call on the updater's main executor. The defaults are
// the plain answers: no channels, permission asked, no relaunch.
class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;

  // The feed's address, asked before every feed request; the delegate may set the updater's extra headers.
  virtual std::string feedURLString(Updater& updater) = 0;
  // Channels besides the default whose items may be offered.
  virtual std::set<std::string> allowedChannels(Updater&) { return {}; }
  virtual bool shouldPromptForPermissionToCheckForUpdates(Updater&) { return true; }
  virtual bool shouldRelaunchApplication(Updater&) { return false; }

  virtual void didFinishLoadingAppcast(Updater&, const Appcast&) {}
  virtual void didFindValidUpdate(Updater&, const UpdateItem&) {}
  virtual void didNotFindUpdate(Updater&, const UpdateError&) {}
  virtual void userDidMakeChoice(Updater&, UpdateChoice, const UpdateItem&, UpdateStage) {}
  virtual void willDownloadUpdate(Updater&, const UpdateItem&) {}
  virtual void didDownloadUpdate(Updater&, const UpdateItem&) {}
  virtual void failedToDownloadUpdate(Updater&, const UpdateItem&, const UpdateError&) {}
  virtual void userDidCancelDownload(Updater&) {}
  virtual void willExtractUpdate(Updater&, const UpdateItem&) {}
  virtual void didExtractUpdate(Updater&, const UpdateItem&) {}
  virtual void willInstallUpdate(Updater&, const UpdateItem&) {}
  // An update was downloaded in the background and waits for the application to quit. True: the application
  // takes care of it (the updater installs it at `applicationWillTerminate`, or at once through the
  // immediate-installation action); false: the update is offered instead.
  virtual bool willInstallUpdateOnQuit(Updater&,
                                       const UpdateItem&,
                                       std::function<void()> immediateInstallation) {
    (void)immediateInstallation;
    return false;
  }
  virtual void updaterWillRelaunchApplication(Updater&) {}
  virtual void willScheduleUpdateCheck(Updater&, double delaySeconds) { (void)delaySeconds; }
  virtual void willNotScheduleUpdateCheck(Updater&) {}
  virtual void didAbortWithError(Updater&, const UpdateError&) {}
  virtual void didFinishUpdateCycle(Updater&, const std::optional<UpdateError>&) {}
};

}  // namespace platform::update
