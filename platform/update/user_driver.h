#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/update/update_item.h"

namespace platform::update {

// The screens of an update cycle. Every call comes on the updater's main executor; replies and
// acknowledgements may be called later, once, from that executor.
class UserDriver {
 public:
  virtual ~UserDriver() = default;

  // May the updater check by itself? The reply takes (check automatically, send the system profile).
  virtual void showUpdatePermissionRequest(std::function<void(bool, bool)> reply) = 0;
  virtual void showUserInitiatedUpdateCheck(std::function<void()> cancellation) = 0;
  virtual void showUpdateFound(const UpdateItem& item,
                               UpdateStage stage,
                               std::function<void(UpdateChoice)> reply) = 0;
  virtual void showUpdateReleaseNotes(const std::string& data) = 0;
  virtual void showUpdateReleaseNotesFailedToDownload(const UpdateError& error) = 0;
  virtual void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledgement) = 0;
  virtual void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) = 0;
  virtual void showDownloadInitiated(std::function<void()> cancellation) = 0;
  virtual void showDownloadDidReceiveExpectedContentLength(std::uint64_t bytes) = 0;
  virtual void showDownloadDidReceiveData(std::uint64_t bytes) = 0;
  virtual void showDownloadDidStartExtractingUpdate() = 0;
  virtual void showExtractionReceivedProgress(double fraction) = 0;
  virtual void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) = 0;
  virtual void showInstallingUpdate(bool applicationTerminated,
                                    std::function<void()> retryTerminatingApplication) = 0;
  virtual void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) = 0;
  virtual void showUpdateInFocus() = 0;
  virtual void dismissUpdateInstallation() = 0;
};

}  // namespace platform::update
