#include "client/app/client_updater.h"

#include <utility>

#include "client/logging/logging.h"
#include "client/update/app_updater.h"

namespace orvanta {

namespace {

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

bool hasValue(const std::function<std::optional<std::string>()>& read) {
  const auto value = read ? read() : std::nullopt;
  return value && !value->empty();
}

}  // namespace

std::shared_ptr<ClientUpdater> ClientUpdater::create(Dependencies dependencies) {
  return std::make_shared<ClientUpdater>(std::move(dependencies));
}

ClientUpdater::ClientUpdater(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

bool ClientUpdater::configured(const AppUpdater& updater) {
  return hasValue(updater.environment().feedURL) && hasValue(updater.environment().publicKey);
}

bool ClientUpdater::sessionConnected() const {
  return dependencies_.sessionConnected && dependencies_.sessionConnected();
}

bool ClientUpdater::configure() {
  auto& driver = updater();
  driver.allowedOrgIDs = dependencies_.allowedOrgIDs ? dependencies_.allowedOrgIDs() : std::string();
  // Starting the driver without a key would stop the program: a client without both runs without updates.
  if (!configured(driver)) {
    logger().info(kComponent, "No update feed and key configured for the client: updates are off");
    return false;
  }
  // A second start would replace the running engine and its scheduled checks; later runs check again only.
  if (!started_) {
    driver.start();
    started_ = true;
  }
  driver.checkForUpdatesOnLaunch();
  std::weak_ptr<AppUpdater> weakDriver = dependencies_.updater;
  driver.installRequestedHandler = [weakDriver] {
    if (auto held = weakDriver.lock())
      held->showPendingInstallPrompt();
  };

  const bool installNow =
      dependencies_.readInstallAfterSessionEnds && dependencies_.readInstallAfterSessionEnds();
  if (installNow) {
    // The update accepted during the last session installs without asking again.
    driver.autoAcceptInstall = true;
    driver.isUserInitiatedCheck = false;
    driver.updaterObject()->checkForUpdatesInBackground();
    if (dependencies_.writeInstallAfterSessionEnds)
      dependencies_.writeInstallAfterSessionEnds(false);
    installRequestedObserver_ = Cancellable();
  } else {
    std::weak_ptr<ClientUpdater> weak = weak_from_this();
    installRequestedObserver_ = driver.installRequested.publisher().sink([weak](const bool& requested) {
      auto self = weak.lock();
      if (requested && self && self->sessionConnected() && self->dependencies_.writeInstallAfterSessionEnds)
        self->dependencies_.writeInstallAfterSessionEnds(true);
    });
  }
  return true;
}

void ClientUpdater::shutdownClient() {
  if (!updater().installRequested.get() || sessionConnected()) {
    if (dependencies_.shutdownClientApp)
      dependencies_.shutdownClientApp();
    return;
  }
  if (dependencies_.closeMainWindow)
    dependencies_.closeMainWindow();
  installThenTerminate();
}

void ClientUpdater::installThenTerminate() {
  auto& driver = updater();
  if (driver.installCompletionHandler) {
    // An install is already under way and will end the application itself.
    driver.installRequested.set(false);
    if (dependencies_.shutdownClientApp)
      dependencies_.shutdownClientApp();
    return;
  }
  std::weak_ptr<ClientUpdater> weak = weak_from_this();
  driver.installCompletionHandler = [weak](bool) {
    auto self = weak.lock();
    if (!self)
      return;
    self->updater().installRequested.set(false);
    if (self->dependencies_.shutdownClientApp)
      self->dependencies_.shutdownClientApp();
  };
  if (!driver.answerHeldReply(AppUpdater::UpdateChoice::install)) {
    // Nothing left to install: waiting for a completion that never comes would keep the client open.
    logger().warning(kComponent, "No update is waiting for an answer; quitting without installing");
    driver.installCompletionHandler = nullptr;
    driver.installRequested.set(false);
    if (dependencies_.shutdownClientApp)
      dependencies_.shutdownClientApp();
  }
}

void ClientUpdater::rememberInstallAfterSessionEnds() {
  if (updater().installRequested.get() && sessionConnected() && dependencies_.writeInstallAfterSessionEnds)
    dependencies_.writeInstallAfterSessionEnds(true);
}

bool ClientUpdater::canTerminate() {
  if (!updater().installRequested.get())
    return true;
  if (!sessionConnected() && !updater().installCompletionHandler)
    installThenTerminate();
  return !updater().installRequested.get();
}

}  // namespace orvanta
