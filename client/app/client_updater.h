#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/framework/observe/cancellable.h"

namespace orvanta {

class AppUpdater;

// The client's side of its software updates: starts the driver when the configuration names a feed and a
// signing key, and keeps an accepted update from installing while a session is connected. Such an update
// installs when the client closes after the session, or at the next launch when the client ended during it.
//
// Threads: the main thread (the driver's main executor), except the state readers, which may be called from
// anywhere.
class ClientUpdater final : public std::enable_shared_from_this<ClientUpdater> {
 public:
  static constexpr std::string_view kComponent = "AppUpdater";
  // In the application storage: an update accepted during a session waits for the next launch.
  static constexpr std::string_view kInstallAfterSessionEndsKey = "InstallUpdateAfterSessionEnds";

  struct Dependencies {
    std::shared_ptr<AppUpdater> updater;
    // Whether the client is in a connected session now.
    std::function<bool()> sessionConnected;
    std::function<bool()> readInstallAfterSessionEnds;
    std::function<void(bool)> writeInstallAfterSessionEnds;
    // The organisations the update feed is asked for.
    std::function<std::string()> allowedOrgIDs;
    std::function<void()> closeMainWindow;
    // Asks the application to terminate (through its termination rules, so `canTerminate` is asked).
    std::function<void()> shutdownClientApp;
  };

  static std::shared_ptr<ClientUpdater> create(Dependencies dependencies);
  explicit ClientUpdater(Dependencies dependencies);

  // Whether the driver's configuration has both a feed address and a signing key (neither empty).
  static bool configured(const AppUpdater& updater);

  // Starts the driver once (later calls only check again) and acts on an update kept for this launch. False,
  // with one log line, when updates are off for want of configuration.
  bool configure();
  bool started() const { return started_; }

  // What the application loop runs when the client closes: installs a requested update first unless a
  // session is connected, then asks the application to terminate.
  void shutdownClient();
  // At the end of the run: an update requested during a connected session installs at the next launch.
  void rememberInstallAfterSessionEnds();
  // False while an update is requested: the update decides when the application ends. Without a connected
  // session that install starts now and the application terminates once it is done.
  bool canTerminate();

  AppUpdater& updater() const { return *dependencies_.updater; }

 private:
  bool sessionConnected() const;
  void installThenTerminate();

  Dependencies dependencies_;
  bool started_ = false;
  Cancellable installRequestedObserver_;
};

}  // namespace orvanta
