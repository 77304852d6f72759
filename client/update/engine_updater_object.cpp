#include "client/update/engine_updater_object.h"

#include "client/update/app_updater.h"

namespace orvanta {

using namespace platform::update;

EngineUpdaterObject::EngineUpdaterObject(AppUpdater& driver, UpdateHost host, UpdaterEnvironment environment)
    : driver_(driver), engine_(Updater::create(std::move(host), *this, *this, std::move(environment))) {}

std::optional<UpdateError> EngineUpdaterObject::start() {
  return engine_->start();
}

void EngineUpdaterObject::showUpdatePermissionRequest(std::function<void(bool, bool)> reply) {
  driver_.showUpdatePermissionRequest(std::move(reply));
}
void EngineUpdaterObject::showUserInitiatedUpdateCheck(std::function<void()> cancellation) {
  driver_.showUserInitiatedUpdateCheck(std::move(cancellation));
}
void EngineUpdaterObject::showUpdateFound(const UpdateItem& item,
                                          UpdateStage stage,
                                          std::function<void(UpdateChoice)> reply) {
  driver_.showUpdateFound(item, stage, std::move(reply));
}
void EngineUpdaterObject::showUpdateReleaseNotes(const std::string& data) {
  driver_.showUpdateReleaseNotes(data);
}
void EngineUpdaterObject::showUpdateReleaseNotesFailedToDownload(const UpdateError& error) {
  driver_.showUpdateReleaseNotesFailedToDownload(error);
}
void EngineUpdaterObject::showUpdateNotFound(const UpdateError& error,
                                             std::function<void()> acknowledgement) {
  driver_.showUpdateNotFound(error, std::move(acknowledgement));
}
void EngineUpdaterObject::showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) {
  driver_.showUpdaterError(error, std::move(acknowledgement));
}
void EngineUpdaterObject::showDownloadInitiated(std::function<void()> cancellation) {
  driver_.showDownloadInitiated(std::move(cancellation));
}
void EngineUpdaterObject::showDownloadDidReceiveExpectedContentLength(std::uint64_t bytes) {
  driver_.showDownloadDidReceiveExpectedContentLength(bytes);
}
void EngineUpdaterObject::showDownloadDidReceiveData(std::uint64_t bytes) {
  driver_.showDownloadDidReceiveData(bytes);
}
void EngineUpdaterObject::showDownloadDidStartExtractingUpdate() {
  driver_.showDownloadDidStartExtractingUpdate();
}
void EngineUpdaterObject::showExtractionReceivedProgress(double fraction) {
  driver_.showExtractionReceivedProgress(fraction);
}
void EngineUpdaterObject::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
  driver_.showReadyToInstallAndRelaunch(std::move(reply));
}
void EngineUpdaterObject::showInstallingUpdate(bool applicationTerminated, std::function<void()> retry) {
  driver_.showInstallingUpdate(applicationTerminated, std::move(retry));
}
void EngineUpdaterObject::showUpdateInstalledAndRelaunched(bool relaunched,
                                                           std::function<void()> acknowledgement) {
  driver_.showUpdateInstalledAndRelaunched(relaunched, std::move(acknowledgement));
}
void EngineUpdaterObject::showUpdateInFocus() {
  driver_.showUpdateInFocus();
}
void EngineUpdaterObject::dismissUpdateInstallation() {
  driver_.dismissUpdateInstallation();
}

std::string EngineUpdaterObject::feedURLString(Updater&) {
  return driver_.feedURLString(*this);
}
bool EngineUpdaterObject::shouldRelaunchApplication(Updater&) {
  return driver_.allowRelaunchAfterUpdate;
}
void EngineUpdaterObject::didFinishLoadingAppcast(Updater&, const Appcast& appcast) {
  driver_.didFinishLoadingAppcast(appcast);
}
void EngineUpdaterObject::didFindValidUpdate(Updater&, const UpdateItem& item) {
  driver_.didFindValidUpdate(item);
}
void EngineUpdaterObject::didNotFindUpdate(Updater&, const UpdateError& error) {
  driver_.didNotFindUpdate(error);
}
void EngineUpdaterObject::userDidMakeChoice(Updater&,
                                            UpdateChoice choice,
                                            const UpdateItem& item,
                                            UpdateStage stage) {
  driver_.recordUserChoice(choice, item, stage);
}
void EngineUpdaterObject::willDownloadUpdate(Updater&, const UpdateItem& item) {
  driver_.willDownloadUpdate(item);
}
void EngineUpdaterObject::didDownloadUpdate(Updater&, const UpdateItem& item) {
  driver_.didDownloadUpdate(item);
}
void EngineUpdaterObject::failedToDownloadUpdate(Updater&, const UpdateItem& item, const UpdateError& error) {
  driver_.failedToDownloadUpdate(item, error);
}
void EngineUpdaterObject::userDidCancelDownload(Updater&) {
  driver_.userDidCancelDownload();
}
void EngineUpdaterObject::willExtractUpdate(Updater&, const UpdateItem& item) {
  driver_.willExtractUpdate(item);
}
void EngineUpdaterObject::didExtractUpdate(Updater&, const UpdateItem& item) {
  driver_.didExtractUpdate(item);
}
void EngineUpdaterObject::willInstallUpdate(Updater&, const UpdateItem& item) {
  driver_.recordInstallingVersion(item);
}
bool EngineUpdaterObject::willInstallUpdateOnQuit(Updater&,
                                                  const UpdateItem&,
                                                  std::function<void()> immediate) {
  return driver_.answerInstallOnQuit(immediate);
}
void EngineUpdaterObject::updaterWillRelaunchApplication(Updater&) {
  driver_.updaterWillRelaunchApplication();
}
void EngineUpdaterObject::willScheduleUpdateCheck(Updater&, double delaySeconds) {
  driver_.willScheduleUpdateCheck(delaySeconds);
}
void EngineUpdaterObject::willNotScheduleUpdateCheck(Updater&) {
  driver_.willNotScheduleUpdateCheck();
}
void EngineUpdaterObject::didAbortWithError(Updater&, const UpdateError& error) {
  driver_.didAbortWithError(error);
}
void EngineUpdaterObject::didFinishUpdateCycle(Updater&, const std::optional<UpdateError>& error) {
  driver_.finishUpdateCycle(error);
}

}  // namespace orvanta
