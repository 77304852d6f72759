#pragma once

#include <memory>

#include "client/update/updater_object.h"
#include "platform/update/updater.h"

namespace orvanta {

class AppUpdater;

// The update engine of platform/update as the driver's updater object: it makes the engine with itself as user
// driver and delegate and hands every call on to the driver, naming itself as the asking object.
class EngineUpdaterObject final : public UpdaterObject,
                                  public platform::update::UserDriver,
                                  public platform::update::UpdaterDelegate {
 public:
  EngineUpdaterObject(AppUpdater& driver,
                      platform::update::UpdateHost host,
                      platform::update::UpdaterEnvironment environment);

  // UpdaterObject
  std::optional<platform::update::UpdateError> start() override;
  void checkForUpdates() override { engine_->checkForUpdates(); }
  void checkForUpdatesInBackground() override { engine_->checkForUpdatesInBackground(); }
  bool sessionInProgress() const override { return engine_->sessionInProgress(); }
  bool automaticallyChecksForUpdates() const override { return engine_->automaticallyChecksForUpdates(); }
  void setAutomaticallyChecksForUpdates(bool value) override {
    engine_->setAutomaticallyChecksForUpdates(value);
  }
  bool automaticallyDownloadsUpdates() const override { return engine_->automaticallyDownloadsUpdates(); }
  void setAutomaticallyDownloadsUpdates(bool value) override {
    engine_->setAutomaticallyDownloadsUpdates(value);
  }
  platform::net::HttpHeaders httpHeaders() const override { return engine_->httpHeaders(); }
  void setHttpHeaders(platform::net::HttpHeaders headers) override {
    engine_->setHttpHeaders(std::move(headers));
  }

  platform::update::Updater& engine() { return *engine_; }

  // UserDriver
  void showUpdatePermissionRequest(std::function<void(bool, bool)> reply) override;
  void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override;
  void showUpdateFound(const platform::update::UpdateItem& item,
                       platform::update::UpdateStage stage,
                       std::function<void(platform::update::UpdateChoice)> reply) override;
  void showUpdateReleaseNotes(const std::string& data) override;
  void showUpdateReleaseNotesFailedToDownload(const platform::update::UpdateError& error) override;
  void showUpdateNotFound(const platform::update::UpdateError& error,
                          std::function<void()> acknowledgement) override;
  void showUpdaterError(const platform::update::UpdateError& error,
                        std::function<void()> acknowledgement) override;
  void showDownloadInitiated(std::function<void()> cancellation) override;
  void showDownloadDidReceiveExpectedContentLength(std::uint64_t bytes) override;
  void showDownloadDidReceiveData(std::uint64_t bytes) override;
  void showDownloadDidStartExtractingUpdate() override;
  void showExtractionReceivedProgress(double fraction) override;
  void showReadyToInstallAndRelaunch(std::function<void(platform::update::UpdateChoice)> reply) override;
  void showInstallingUpdate(bool applicationTerminated,
                            std::function<void()> retryTerminatingApplication) override;
  void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) override;
  void showUpdateInFocus() override;
  void dismissUpdateInstallation() override;

  // UpdaterDelegate
  std::string feedURLString(platform::update::Updater& updater) override;
  bool shouldRelaunchApplication(platform::update::Updater& updater) override;
  void didFinishLoadingAppcast(platform::update::Updater&, const platform::update::Appcast& appcast) override;
  void didFindValidUpdate(platform::update::Updater&, const platform::update::UpdateItem& item) override;
  void didNotFindUpdate(platform::update::Updater&, const platform::update::UpdateError& error) override;
  void userDidMakeChoice(platform::update::Updater&,
                         platform::update::UpdateChoice choice,
                         const platform::update::UpdateItem& item,
                         platform::update::UpdateStage stage) override;
  void willDownloadUpdate(platform::update::Updater&, const platform::update::UpdateItem& item) override;
  void didDownloadUpdate(platform::update::Updater&, const platform::update::UpdateItem& item) override;
  void failedToDownloadUpdate(platform::update::Updater&,
                              const platform::update::UpdateItem& item,
                              const platform::update::UpdateError& error) override;
  void userDidCancelDownload(platform::update::Updater&) override;
  void willExtractUpdate(platform::update::Updater&, const platform::update::UpdateItem& item) override;
  void didExtractUpdate(platform::update::Updater&, const platform::update::UpdateItem& item) override;
  void willInstallUpdate(platform::update::Updater&, const platform::update::UpdateItem& item) override;
  bool willInstallUpdateOnQuit(platform::update::Updater&,
                               const platform::update::UpdateItem& item,
                               std::function<void()> immediateInstallation) override;
  void updaterWillRelaunchApplication(platform::update::Updater&) override;
  void willScheduleUpdateCheck(platform::update::Updater&, double delaySeconds) override;
  void willNotScheduleUpdateCheck(platform::update::Updater&) override;
  void didAbortWithError(platform::update::Updater&, const platform::update::UpdateError& error) override;
  void didFinishUpdateCycle(platform::update::Updater&,
                            const std::optional<platform::update::UpdateError>& error) override;

 private:
  AppUpdater& driver_;
  std::shared_ptr<platform::update::Updater> engine_;
};

}  // namespace orvanta
