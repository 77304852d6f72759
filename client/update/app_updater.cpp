#include "client/update/app_updater.h"

#include <cmath>
#include <limits>
#include <mutex>

#include <nlohmann/json.hpp>

#include "client/framework/storage/user_defaults.h"
#include "client/framework/text/format_file_size.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

std::mutex gSharedMutex;
std::optional<AppUpdaterEnvironment> gSharedEnvironment;

const char* boolText(bool value) {
  return value ? "true" : "false";
}

std::string fullVersion(const platform::update::UpdateItem& item) {
  return item.displayVersion + "." + item.buildVersion;
}

void setHeader(platform::net::HttpHeaders& headers, const std::string& name, const std::string& value) {
  for (auto& [existing, current] : headers) {
    if (existing == name) {
      current = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

bool isAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80)
      return false;
  }
  return true;
}

}  // namespace

std::string localizedWithValue(std::string_view key, std::string_view value) {
  std::string text = localized(key);
  for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + value.size()))
    text.replace(at, 2, value);
  return text;
}

int wholePercentage(double fraction) {
  const double percentage = std::trunc(fraction * 100.0);
  if (!std::isfinite(percentage) || percentage > std::numeric_limits<int>::max() ||
      percentage < std::numeric_limits<int>::min())
    return 0;
  return static_cast<int>(percentage);
}

bool UpdateWindowDelegate::windowShouldClose() {
  const auto updater = updater_.lock();
  Logging::shared().logger().trace(AppUpdater::kUIComponent,
                                   std::string("Update window closing - installRequested: ") +
                                       boolText(updater && updater->installRequested.get()));
  return true;
}

AppUpdater& AppUpdater::shared() {
  static std::shared_ptr<AppUpdater> updater = [] {
    std::lock_guard lock(gSharedMutex);
    return create(gSharedEnvironment ? *gSharedEnvironment : AppUpdaterEnvironment::standard());
  }();
  return *updater;
}

void AppUpdater::configureShared(AppUpdaterEnvironment environment) {
  std::lock_guard lock(gSharedMutex);
  gSharedEnvironment = std::move(environment);
}

std::shared_ptr<AppUpdater> AppUpdater::create(AppUpdaterEnvironment environment) {
  return std::shared_ptr<AppUpdater>(new AppUpdater(std::move(environment)));
}

AppUpdater::AppUpdater(AppUpdaterEnvironment environment) : environment_(std::move(environment)) {}

AppUpdater::~AppUpdater() = default;

void AppUpdater::trace(std::string message) const {
  Logging::shared().logger().trace(kComponent, std::move(message));
}

void AppUpdater::traceUI(std::string message) const {
  Logging::shared().logger().trace(kUIComponent, std::move(message));
}

// ---- versions and the device description -------------------------------------------------------------------

std::string AppUpdater::clientVersion() const {
  return environment_.build.releaseVersionNumber().value_or("-.-") + "." +
         environment_.build.buildVersionNumber().value_or("--");
}

std::string AppUpdater::deviceIdentifier() const {
  return environment_.deviceIdentifier ? environment_.deviceIdentifier() : std::string();
}

std::string AppUpdater::deviceDescriptionJson(const UpdaterObject& asking) const {
  nlohmann::json description = {
      {"autocheck", asking.automaticallyChecksForUpdates()},
      {"autoupdate", asking.automaticallyDownloadsUpdates()},
      {"device_id", deviceIdentifier()},
      {"os", "linux"},
      {"os_name", ""},
      {"os_version", environment_.osVersion ? environment_.osVersion() : std::string()},
      {"os_build", ""},
      {"org_ids", allowedOrgIDs},
      {"tarsel_group_id", tarselGroupID},
      {"client_version", clientVersion()},
      {"is_tarsel", false},
  };
  // Texts that are not UTF-8 fail the serialisation: the caller then keeps the earlier header.
  return description.dump();
}

// ---- operations ----------------------------------------------------------------------------------------------

void AppUpdater::start() {
  const auto key = environment_.publicKey ? environment_.publicKey() : std::nullopt;
  if (!key || key->empty()) {
    environment_.stopProgram("UpdatePublicEDKey");
    return;
  }
  updater_ = environment_.makeUpdaterObject ? environment_.makeUpdaterObject(*this) : nullptr;
  auto object = updaterObject();
  if (auto error = object->start())
    Logging::shared().logger().warning(kComponent,
                                       "The updater could not be started: " + error->localizedDescription);
}

std::shared_ptr<UpdaterObject> AppUpdater::updaterObject() {
  if (updater_)
    return updater_;
  Logging::shared().logger().error(kComponent, "Updater object is missing - attempting recovery");
  return makeFallbackUpdater();
}

std::shared_ptr<UpdaterObject> AppUpdater::makeFallbackUpdater() {
  auto fallback = environment_.makeUpdaterObject ? environment_.makeUpdaterObject(*this) : nullptr;
  Logging::shared().logger().warning(kComponent, "Created a fallback updater object");
  if (!fallback) {
    // Not even a fallback: an object that does nothing keeps the callers simple.
    class Inert final : public UpdaterObject {
      std::optional<UpdateError> start() override { return std::nullopt; }
      void checkForUpdates() override {}
      void checkForUpdatesInBackground() override {}
      bool sessionInProgress() const override { return false; }
      bool automaticallyChecksForUpdates() const override { return false; }
      void setAutomaticallyChecksForUpdates(bool) override {}
      bool automaticallyDownloadsUpdates() const override { return false; }
      void setAutomaticallyDownloadsUpdates(bool) override {}
      platform::net::HttpHeaders httpHeaders() const override { return {}; }
      void setHttpHeaders(platform::net::HttpHeaders) override {}
    };
    fallback = std::make_shared<Inert>();
  }
  return fallback;
}

void AppUpdater::checkForUpdatesOnLaunch() {
  auto object = updaterObject();
  if (object->sessionInProgress())
    return;
  if (environment_.defaults) {
    if (auto build = environment_.defaults->string(lastInstalledVersionStorageKey)) {
      const auto full = environment_.defaults->string(lastInstalledVersionStorageKey + "_Full").value_or("");
      trace("App launched with stored installed version: build=" + *build + ", full=" + full);
      environment_.scheduler->schedule(std::chrono::milliseconds(10000),
                                       [weak = weak_from_this(), executor = environment_.mainExecutor] {
                                         executor([weak] {
                                           if (auto self = weak.lock())
                                             self->clearStoredInstalledVersion();
                                         });
                                       });
    }
  }
  if (object->automaticallyChecksForUpdates()) {
    isUserInitiatedCheck = false;
    object->checkForUpdatesInBackground();
  }
}

void AppUpdater::clearStoredInstalledVersion() {
  if (environment_.defaults) {
    environment_.defaults->remove(lastInstalledVersionStorageKey);
    environment_.defaults->remove(lastInstalledVersionStorageKey + "_Full");
  }
  trace("Cleared stored installed version after delay");
}

void AppUpdater::checkForUpdates() {
  auto object = updaterObject();
  if (object->sessionInProgress()) {
    trace("Manual check requested while session in progress \u2014 refocusing updater window");
    focusUpdateWindow();
    return;
  }
  isUserInitiatedCheck = true;
  object->checkForUpdates();
}

bool AppUpdater::answerHeldReply(UpdateChoice choice) {
  if (!reply_)
    return false;
  auto reply = std::move(reply_);
  reply_ = nullptr;
  reply(choice);
  return true;
}

void AppUpdater::setInstallRequested() {
  installRequested.set(true);
  if (installRequestedHandler)
    installRequestedHandler();
}

// ---- delegate --------------------------------------------------------------------------------------------------

std::string AppUpdater::feedURLString(UpdaterObject& asking) {
  auto headers = asking.httpHeaders();
  setHeader(headers, "client-version", clientVersion());
  try {
    const std::string device = deviceDescriptionJson(asking);
    if (isAscii(device))
      setHeader(headers, "x-device", device);
  } catch (const nlohmann::json::exception&) {
    // Left as it was.
  }
  asking.setHttpHeaders(std::move(headers));
  const auto feed = environment_.feedURL ? environment_.feedURL() : std::nullopt;
  if (!feed || feed->empty()) {
    environment_.stopProgram("UpdateFeedURL");
    return {};
  }
  return *feed;
}

void AppUpdater::didFinishLoadingAppcast(const platform::update::Appcast& appcast) {
  trace("Loaded update feed: " + appcast.description());
}

void AppUpdater::didFindValidUpdate(const UpdateItem& item) {
  trace("Found valid update: " + item.displayVersion);
}

void AppUpdater::didNotFindUpdate(const UpdateError& error) {
  if (error.code == UpdateError::Code::noUpdate)
    trace("No updates found.");
  else
    trace("Error finding update: " + error.localizedDescription);
}

void AppUpdater::recordUserChoice(UpdateChoice choice, const UpdateItem& item, UpdateStage stage) {
  switch (choice) {
    case UpdateChoice::skip:
      trace("User skipped the update for " + item.displayVersion);
      if (environment_.defaults)
        environment_.defaults->set(skippedVersionStorageKey, item.buildVersion);
      break;
    case UpdateChoice::install: {
      trace("User chose to install the update for " + item.displayVersion);
      updateItem = item;
      const std::string full = fullVersion(item);
      if (environment_.defaults) {
        environment_.defaults->set(lastInstalledVersionStorageKey, item.buildVersion);
        environment_.defaults->set(lastInstalledVersionStorageKey + "_Full", full);
      }
      trace("Stored version to suppress after relaunch: build=" + item.buildVersion + ", full=" + full);
      if (environment_.defaults)
        environment_.defaults->remove(skippedVersionStorageKey);
      break;
    }
    case UpdateChoice::dismiss:
      trace("User dismissed the update for " + item.displayVersion);
      break;
  }
  if (stage == UpdateStage::downloaded)
    trace("Update has already been downloaded");
  else if (stage == UpdateStage::installing)
    trace("Update is currently being installed");
}

void AppUpdater::willDownloadUpdate(const UpdateItem& item) {
  trace("Will download update: " + item.displayVersion);
}

void AppUpdater::didDownloadUpdate(const UpdateItem& item) {
  trace("Downloaded update: " + item.displayVersion);
}

void AppUpdater::failedToDownloadUpdate(const UpdateItem&, const UpdateError& error) {
  trace("Failed to download update: " + error.localizedDescription);
}

void AppUpdater::userDidCancelDownload() {
  trace("User canceled the download.");
}

void AppUpdater::willExtractUpdate(const UpdateItem& item) {
  trace("Will extract update: " + item.displayVersion);
}

void AppUpdater::didExtractUpdate(const UpdateItem& item) {
  trace("Extracted update: " + item.displayVersion);
}

void AppUpdater::recordInstallingVersion(const UpdateItem& item) {
  const std::string full = fullVersion(item);
  if (environment_.defaults) {
    environment_.defaults->set(lastInstalledVersionStorageKey, item.buildVersion);
    environment_.defaults->set(lastInstalledVersionStorageKey + "_Full", full);
  }
  trace("Will install update: " + full + ". Stored build: " + item.buildVersion + ", full: " + full);
}

bool AppUpdater::answerInstallOnQuit(const std::function<void()>& immediateInstallation) {
  trace(std::string("Install on quit - installRequested: ") + boolText(installRequested.get()) +
        ", allowImmediateInstallation: " + boolText(allowImmediateInstallation));
  if (allowImmediateInstallation) {
    if (immediateInstallation)
      immediateInstallation();
    return false;
  }
  return installRequested.get();
}

void AppUpdater::updaterWillRelaunchApplication() {
  trace("App will relaunch after the update.");
}

void AppUpdater::willScheduleUpdateCheck(double delaySeconds) {
  std::string delay = std::to_string(delaySeconds);
  // Shortest decimal fraction: 3600 as "3600.0".
  delay.erase(delay.find_last_not_of('0') + 1);
  if (!delay.empty() && delay.back() == '.')
    delay += '0';
  trace("Scheduled update check after " + delay + " seconds.");
}

void AppUpdater::willNotScheduleUpdateCheck() {
  trace("No future update check will be scheduled.");
}

void AppUpdater::didAbortWithError(const UpdateError& error) {
  trace("Update aborted with error: " + error.localizedDescription);
}

void AppUpdater::finishUpdateCycle(const std::optional<UpdateError>& error) {
  auto handler = std::move(installCompletionHandler);
  installCompletionHandler = nullptr;
  if (error) {
    trace("Update cycle finished with error: " + error->localizedDescription);
    if (handler)
      handler(false);
  } else {
    trace("Update cycle finished successfully.");
    if (handler)
      handler(true);
  }
  installRequested.set(false);
  isUserInitiatedCheck = false;
}

// ---- window and screens ------------------------------------------------------------------------------------

std::string AppUpdater::updateTitle() const {
  return environment_.applicationName + " " + localized("Update");
}

std::string AppUpdater::versionText(const UpdateItem& item) const {
  return environment_.applicationName + " (current: " + clientVersion() + ", new: " + fullVersion(item) + ")";
}

void AppUpdater::createWindow() {
  traceUI("createWindow()");
  if (!environment_.makeWindow)
    return;
  window_ = environment_.makeWindow();
  if (window_)
    window_->setTitle(localized("RequestSoftwareUpdate"));
}

void AppUpdater::hideWindow() {
  if (window_)
    window_->orderOut();
}

void AppUpdater::focusUpdateWindow() {
  if (!window_)
    createWindow();
  if (window_)
    window_->orderFrontRegardless();
}

void AppUpdater::present(AppUpdaterScreen screen) {
  if (!window_)
    createWindow();
  if (window_ && window_->hasContentView())
    window_->setContent(std::move(screen));
  else
    Logging::shared().logger().error(kUIComponent, "window.contentView is nil");
  focusUpdateWindow();
}

AppUpdaterScreen AppUpdater::progressScreen(std::string_view titleKey,
                                            std::string label,
                                            AppUpdaterState state) {
  AppUpdaterScreen screen;
  screen.title = localized(titleKey);
  screen.label = std::move(label);
  auto print = environment_.print;
  screen.skip = [print] { print("Skip Update"); };
  screen.later = [print] { print("Install Later"); };
  screen.action = [print] { print("Install Update"); };
  screen.onUpdateChoice = [weak = weak_from_this()](UpdateChoice choice) {
    if (auto self = weak.lock())
      self->handleUpdateChoice(choice);
  };
  screen.state = state;
  return screen;
}

void AppUpdater::handleUpdateChoice(UpdateChoice choice) {
  if (choice == UpdateChoice::install) {
    hideWindow();
    setInstallRequested();
    return;
  }
  // A copy: the engine's answer may dismiss the installation, which drops the held reply during the call.
  if (auto reply = reply_)
    reply(choice);
}

void AppUpdater::showPendingInstallPrompt() {
  if (!window_)
    createWindow();
  AppUpdaterScreen screen;
  screen.title = updateTitle();
  screen.label = localized("UpdateStartText");
  screen.onUpdateChoice = [weak = weak_from_this()](UpdateChoice) {
    if (auto self = weak.lock())
      self->hideWindow();
  };
  screen.state = AppUpdaterState::readyToInstall;
  present(std::move(screen));
  if (window_)
    window_->setDelegate(std::make_shared<UpdateWindowDelegate>(weak_from_this()));
}

void AppUpdater::showUpdatePermissionRequest(std::function<void(bool, bool)> reply) {
  traceUI("showUpdatePermissionRequest");
  reply(true, false);
}

void AppUpdater::showUserInitiatedUpdateCheck(std::function<void()>) {
  traceUI("showUserInitiatedUpdateCheck");
}

void AppUpdater::showUpdateFound(const UpdateItem& item,
                                 UpdateStage,
                                 std::function<void(UpdateChoice)> reply) {
  traceUI("showUpdateFound");
  const std::string offered = fullVersion(item);
  const std::string current = clientVersion();
  if (offered == current) {
    traceUI("Suppressing update UI: versions match exactly (current: " + current + ", update: " + offered +
            ")");
    reply(UpdateChoice::dismiss);
    return;
  }
  if (environment_.defaults) {
    if (auto stored = environment_.defaults->string(lastInstalledVersionStorageKey);
        stored && *stored == item.buildVersion) {
      traceUI("Suppressing update UI: version " + *stored + " was just installed");
      reply(UpdateChoice::dismiss);
      return;
    }
  }
  reply_ = std::move(reply);
  if (autoAcceptInstall) {
    setInstallRequested();
    return;
  }
  if (!window_)
    createWindow();
  if (window_)
    window_->setTitle(updateTitle());
  auto screen = progressScreen("Update", localizedWithValue("UpdateText", versionText(item)),
                               AppUpdaterState::updateAvailable);
  screen.title = updateTitle();
  present(std::move(screen));
}

void AppUpdater::showUpdateReleaseNotes(const std::string&) {
  traceUI("showUpdateReleaseNotes");
}

void AppUpdater::showUpdateReleaseNotesFailedToDownload(const UpdateError&) {
  traceUI("showUpdateReleaseNotesFailedToDownload");
}

void AppUpdater::showUpdateNotFound(const UpdateError&, std::function<void()> acknowledgement) {
  traceUI("showUpdateNotFound");
  AppUpdaterScreen screen;
  screen.title = localized("UpdateNotFound");
  screen.label = localized("YouAreUpToDate");
  screen.action = [weak = weak_from_this(), acknowledgement] {
    if (auto self = weak.lock())
      self->hideWindow();
    if (acknowledgement)
      acknowledgement();
  };
  screen.onUpdateChoice = [](UpdateChoice) {};
  screen.state = AppUpdaterState::error;
  present(std::move(screen));
}

void AppUpdater::showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) {
  traceUI("showUpdaterError");
  cancellation_ = acknowledgement;
  if (error.code == UpdateError::Code::installationInProgress) {
    focusUpdateWindow();
    return;
  }
  AppUpdaterScreen screen;
  screen.title = updateTitle();
  screen.label = localized("UpdateCheckErrorGeneric");
  screen.action = [weak = weak_from_this(), acknowledgement] {
    if (auto self = weak.lock())
      self->hideWindow();
    if (acknowledgement)
      acknowledgement();
  };
  screen.onUpdateChoice = [](UpdateChoice) {};
  screen.state = AppUpdaterState::error;
  present(std::move(screen));
}

void AppUpdater::showDownloadInitiated(std::function<void()> cancellation) {
  traceUI("showDownloadInitiated");
  cancellation_ = std::move(cancellation);
  downloadedTotal_ = 0;
  present(progressScreen("DownloadStarted", localized("DownloadingUpdate"), AppUpdaterState::downloading));
}

void AppUpdater::showDownloadDidReceiveExpectedContentLength(std::uint64_t bytes) {
  traceUI("showDownloadDidReceiveExpectedContentLength");
  present(progressScreen(
      "DownloadStarted",
      localizedWithValue("DownloadSize", formatFileSize(static_cast<std::int64_t>(bytes), false)),
      AppUpdaterState::downloading));
}

void AppUpdater::showDownloadDidReceiveData(std::uint64_t bytes) {
  traceUI("showDownloadDidReceiveData");
  downloadedTotal_ += bytes;
  present(
      progressScreen("DownloadStarted",
                     localizedWithValue("DownloadedTotal",
                                        formatFileSize(static_cast<std::int64_t>(downloadedTotal_), false)),
                     AppUpdaterState::downloading));
}

void AppUpdater::showDownloadDidStartExtractingUpdate() {
  traceUI("showDownloadDidStartExtractingUpdate");
  present(progressScreen("ExtractingUpdate", localized("ExtractionStarted"), AppUpdaterState::extracting));
}

void AppUpdater::showExtractionReceivedProgress(double fraction) {
  traceUI("showExtractionReceivedProgress");
  present(progressScreen("ExtractingUpdate",
                         localizedWithValue("ExtractionProgress", std::to_string(wholePercentage(fraction))),
                         AppUpdaterState::extracting));
}

void AppUpdater::showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) {
  traceUI("showReadyToInstallAndRelaunch");
  reply(UpdateChoice::install);
}

void AppUpdater::showInstallingUpdate(bool, std::function<void()>) {
  traceUI("showInstallingUpdate");
}

void AppUpdater::showUpdateInstalledAndRelaunched(bool, std::function<void()> acknowledgement) {
  traceUI("showUpdateInstalledAndRelaunched");
  if (acknowledgement)
    acknowledgement();
}

void AppUpdater::showUpdateInFocus() {
  focusUpdateWindow();
}

void AppUpdater::dismissUpdateInstallation() {
  traceUI("dismissUpdateInstallation");
  hideWindow();
  reply_ = nullptr;
  cancellation_ = nullptr;
}

}  // namespace orvanta
