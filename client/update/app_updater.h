#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/executor.h"
#include "base/scheduler.h"
#include "client/framework/observe/published.h"
#include "client/framework/system/build_info.h"
#include "client/update/update_window.h"
#include "client/update/updater_object.h"
#include "platform/update/user_driver.h"

namespace orvanta {

class UserDefaults;
class AppUpdater;

// What the driver is built with; `standard()` is the program's, tests replace parts.
struct AppUpdaterEnvironment {
  Executor mainExecutor;
  std::shared_ptr<Scheduler> scheduler;
  // Makes the engine's updater object for the driver (nothing when the platform cannot make one).
  std::function<std::shared_ptr<UpdaterObject>(AppUpdater&)> makeUpdaterObject;
  // Makes the update window; without it the screens are not shown.
  std::function<std::unique_ptr<UpdateWindow>()> makeWindow;
  UserDefaults* defaults = nullptr;
  BuildInfo build;
  std::string applicationName = "Orvanta";
  // The client configuration's feed address and signing key.
  std::function<std::optional<std::string>()> feedURL;
  std::function<std::optional<std::string>()> publicKey;
  // Stops the program with the missing-configuration message naming the key; does not return in the program.
  std::function<void(std::string_view key)> stopProgram;
  // One line to standard output.
  std::function<void(std::string_view line)> print;
  std::function<std::string()> deviceIdentifier;
  std::function<std::string()> osVersion;

  // The program's environment: the engine of platform/update, the per-user settings store, the client
  // configuration, BuildInfo::main(); no window and a queue of its own as main executor until the program
  // supplies its own (the Qt layer does).
  static AppUpdaterEnvironment standard();
};

// The single driver of the update engine: its user driver (the screens of the update window) and its delegate
// (offer filter, stored versions, feed headers, install-on-quit state). Runs on the main executor.
class AppUpdater final : public platform::update::UserDriver,
                         public std::enable_shared_from_this<AppUpdater> {
 public:
  using UpdateChoice = platform::update::UpdateChoice;
  using UpdateItem = platform::update::UpdateItem;
  using UpdateStage = platform::update::UpdateStage;
  using UpdateError = platform::update::UpdateError;

  static constexpr std::string_view kComponent = "AppUpdater";
  static constexpr std::string_view kUIComponent = "AppUpdaterUI";

  // The process's driver, made on first use (thread-safe) with `configureShared`'s environment, else
  // AppUpdaterEnvironment::standard().
  static AppUpdater& shared();
  static void configureShared(AppUpdaterEnvironment environment);

  static std::shared_ptr<AppUpdater> create(AppUpdaterEnvironment environment);
  ~AppUpdater() override;

  // --- fields the rest of the program reads and writes ---
  Published<bool> installRequested{false};
  std::optional<UpdateItem> updateItem;
  std::string allowedOrgIDs;
  std::string tarselGroupID;
  std::string skippedVersionStorageKey = "AppUpdaterSkippedVersion";
  std::string lastInstalledVersionStorageKey = "AppUpdaterLastInstalledVersion";
  bool isUserInitiatedCheck = false;
  bool autoAcceptInstall = false;
  std::function<void(bool)> installCompletionHandler;
  std::function<void()> installRequestedHandler;
  bool allowImmediateInstallation = false;
  bool allowRelaunchAfterUpdate = false;

  // --- operations ---
  // Fatal when the signing key is missing; a start failure is only logged.
  void start();
  void checkForUpdates();
  void checkForUpdatesOnLaunch();
  // The updater object, or (with the two recovery lines) a fresh unstarted fallback for this one use.
  std::shared_ptr<UpdaterObject> updaterObject();
  std::shared_ptr<UpdaterObject> makeFallbackUpdater();
  const std::shared_ptr<UpdaterObject>& updater() const { return updater_; }

  std::string clientVersion() const;
  std::string deviceIdentifier() const;
  std::string deviceDescriptionJson(const UpdaterObject& asking) const;

  // Answers the held offer (the program does so with install when it quits); false when none is held.
  bool answerHeldReply(UpdateChoice choice);
  bool holdsReply() const { return static_cast<bool>(reply_); }
  bool holdsCancellation() const { return static_cast<bool>(cancellation_); }

  void showPendingInstallPrompt();
  void focusUpdateWindow();
  void handleUpdateChoice(UpdateChoice choice);
  bool hasWindow() const { return window_ != nullptr; }

  // --- the engine's delegate ---
  std::string feedURLString(UpdaterObject& asking);
  void didFinishLoadingAppcast(const platform::update::Appcast& appcast);
  void didFindValidUpdate(const UpdateItem& item);
  void didNotFindUpdate(const UpdateError& error);
  void recordUserChoice(UpdateChoice choice, const UpdateItem& item, UpdateStage stage);
  void willDownloadUpdate(const UpdateItem& item);
  void didDownloadUpdate(const UpdateItem& item);
  void failedToDownloadUpdate(const UpdateItem& item, const UpdateError& error);
  void userDidCancelDownload();
  void willExtractUpdate(const UpdateItem& item);
  void didExtractUpdate(const UpdateItem& item);
  void recordInstallingVersion(const UpdateItem& item);
  bool answerInstallOnQuit(const std::function<void()>& immediateInstallation);
  void updaterWillRelaunchApplication();
  void willScheduleUpdateCheck(double delaySeconds);
  void willNotScheduleUpdateCheck();
  void didAbortWithError(const UpdateError& error);
  void finishUpdateCycle(const std::optional<UpdateError>& error);

  // --- the engine's user driver ---
  void showUpdatePermissionRequest(std::function<void(bool, bool)> reply) override;
  void showUserInitiatedUpdateCheck(std::function<void()> cancellation) override;
  void showUpdateFound(const UpdateItem& item,
                       UpdateStage stage,
                       std::function<void(UpdateChoice)> reply) override;
  void showUpdateReleaseNotes(const std::string& data) override;
  void showUpdateReleaseNotesFailedToDownload(const UpdateError& error) override;
  void showUpdateNotFound(const UpdateError& error, std::function<void()> acknowledgement) override;
  void showUpdaterError(const UpdateError& error, std::function<void()> acknowledgement) override;
  void showDownloadInitiated(std::function<void()> cancellation) override;
  void showDownloadDidReceiveExpectedContentLength(std::uint64_t bytes) override;
  void showDownloadDidReceiveData(std::uint64_t bytes) override;
  void showDownloadDidStartExtractingUpdate() override;
  void showExtractionReceivedProgress(double fraction) override;
  void showReadyToInstallAndRelaunch(std::function<void(UpdateChoice)> reply) override;
  void showInstallingUpdate(bool applicationTerminated,
                            std::function<void()> retryTerminatingApplication) override;
  void showUpdateInstalledAndRelaunched(bool relaunched, std::function<void()> acknowledgement) override;
  void showUpdateInFocus() override;
  void dismissUpdateInstallation() override;

  const AppUpdaterEnvironment& environment() const { return environment_; }

 private:
  explicit AppUpdater(AppUpdaterEnvironment environment);

  void trace(std::string message) const;
  void traceUI(std::string message) const;
  void setInstallRequested();
  void createWindow();
  void hideWindow();
  void present(AppUpdaterScreen screen);
  AppUpdaterScreen progressScreen(std::string_view titleKey, std::string label, AppUpdaterState state);
  std::string updateTitle() const;
  std::string versionText(const UpdateItem& item) const;
  void clearStoredInstalledVersion();

  AppUpdaterEnvironment environment_;
  std::shared_ptr<UpdaterObject> updater_;
  std::unique_ptr<UpdateWindow> window_;
  std::function<void()> cancellation_;
  std::function<void(UpdateChoice)> reply_;
  std::uint64_t downloadedTotal_ = 0;
};

// The localised text of `key` with every "%@" replaced by `value`.
std::string localizedWithValue(std::string_view key, std::string_view value);

// The whole percentage of a fraction, cut toward zero; 0 when it is not a finite number that fits.
int wholePercentage(double fraction);

}  // namespace orvanta
