#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/app/initial_session_code_provider.h"
#include "client/framework/observe/cancellable.h"

namespace orvanta {

class AppUpdater;
class BackendServiceOrganizationIDValidator;
class ClientUpdater;
class InterProcessCommunication;
class SessionStartStopHandler;
class CommandLineArguments;
class MainQueue;
class Services;
class UserDefaults;

// What the application delegate asks of the session side of the start-up. Every call arrives on the main
// thread.
class ApplicationLifecycleEvents {
 public:
  virtual ~ApplicationLifecycleEvents() = default;
  virtual void start() = 0;
  virtual void startCrashReporting() = 0;
  virtual void storeSessionCodeForRestart() = 0;
  virtual void end() = 0;
  virtual bool canTerminate() = 0;
  virtual PKGInitialSessionCodeProvider& sessionCodeProvider() = 0;
};

// Decides what the client does once it is set up: wires the launch options and the edition's handlers into
// the loops, finds the initial session code and starts it once the network is reachable, quits runs that
// exist only to join a session when there is none, and switches sessions when a link names another one.
//
// Threads: the main thread, except a start that waited for the network, which runs on the network monitor's
// thread (and only sends events). Created with `create`: delayed steps hold it weakly.
class ApplicationLifecycleDelegate final : public ApplicationLifecycleEvents,
                                           public std::enable_shared_from_this<ApplicationLifecycleDelegate> {
 public:
  static constexpr std::string_view kComponent = "ApplicationLifecycleDelegate";
  // The name the back end knows this edition by.
  static constexpr std::string_view kClientName = "mac-pkg";
  static constexpr std::chrono::milliseconds kAgentUIModeDelay{1000};

  struct Dependencies {
    std::shared_ptr<Services> services;
    const CommandLineArguments* arguments = nullptr;  // the process's when null
    UserDefaults* defaults = nullptr;                 // the standard store when null
    // The client runs as the copy the unattended agent carries and starts.
    bool usedInTarsel = false;
    std::shared_ptr<PKGInitialSessionCodeProvider> sessionCodeProvider;
    std::shared_ptr<PKGSessionExpirationHandler> sessionExpirationHandler;
    // Where the delayed steps of the set-up run; required.
    MainQueue* mainQueue = nullptr;
    // Whether the network is reachable now, and a one-shot callback for when it next becomes reachable.
    std::function<bool()> networkConnected;
    std::function<void(std::function<void()>)> whenNetworkConnected;
    // Asks the application to end (through its own termination rules).
    std::function<void()> terminate;
    // The application shows in the task switcher (regular) or only through its windows (accessory).
    std::function<void(bool accessory)> setAccessoryPolicy;
    // Brings the main window to the front as an ordinary application window.
    std::function<void()> showAsRegularApp;
    // The agent's copy: opens (or raises) the separate file-transfer window the agent asks for.
    std::function<void()> showFileTransferWindow;
    // The back end's organisation check; PKGOrganizationIDValidator over the standard store when empty.
    std::function<std::shared_ptr<BackendServiceOrganizationIDValidator>()> makeOrganizationIDValidator;
    // The update driver of the copy outside the agent; none leaves updates off.
    std::shared_ptr<AppUpdater> appUpdater;
    // Closes the main window before an update installs at the end of the run.
    std::function<void()> closeMainWindow;
    // Where crash reports go (the client configuration's when empty); none leaves crash reporting off.
    std::function<std::optional<std::string>()> crashReportDSN;
    // Starts the process's reporting client with that address; CrashReportUtility's when empty.
    std::function<void(const std::string& dsn)> startCrashReporter;
  };

  static std::shared_ptr<ApplicationLifecycleDelegate> create(Dependencies dependencies);

  // ApplicationLifecycleEvents
  void start() override;
  void startCrashReporting() override;
  void storeSessionCodeForRestart() override;
  void end() override;
  bool canTerminate() override;
  PKGInitialSessionCodeProvider& sessionCodeProvider() override { return *dependencies_.sessionCodeProvider; }

  // The client's updates; none inside the agent or without a driver.
  const std::shared_ptr<ClientUpdater>& clientUpdater() const { return clientUpdater_; }

  const std::shared_ptr<PKGSessionExpirationHandler>& sessionExpirationHandler() const {
    return dependencies_.sessionExpirationHandler;
  }

  // Exposed for the application delegate and tests; `start` runs them in order.
  void configureServices();
  void startInitialSession();
  void beginInitialSession(std::optional<std::string> code);
  void startSession(const std::string& code, bool fromCommandLine);
  void handleDeeplink(const std::string& code);

  explicit ApplicationLifecycleDelegate(Dependencies dependencies);
  ~ApplicationLifecycleDelegate() override;

 private:
  const CommandLineArguments& arguments() const;
  UserDefaults& defaults() const;
  bool mustQuitWithoutCode() const;
  void configureUpdater();
  std::shared_ptr<ClientUpdater> makeClientUpdater();
  void observeSessionForCrashReports();

  template <typename Event>
  void sendAsync(Event event);
  template <typename Event>
  void sendSync(Event event);
  void postToAgentAfterDelay();
  // The application loop's model says the interface is hidden.
  bool interfaceHidden() const;

  Dependencies dependencies_;
  std::unique_ptr<InterProcessCommunication> interProcessCommunication_;
  std::shared_ptr<SessionStartStopHandler> pkgSessionHandler_;
  std::shared_ptr<ClientUpdater> clientUpdater_;
  CancellableSet streamingObservers_;
  CancellableSet observers_;
};

}  // namespace orvanta
