#include "agent/ui/tarsel_updater.h"

#include "client/update/updater_object.h"

namespace tarsel {

void backgroundCheckOnClose(orvanta::UpdaterObject& updater, bool& isUserInitiatedCheck) {
  if (updater.sessionInProgress() || !updater.automaticallyChecksForUpdates())
    return;
  isUserInitiatedCheck = false;
  updater.checkForUpdatesInBackground();
}

}  // namespace tarsel
