#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/framework/models/application_model.h"

namespace orvanta {

class ApplicationLifecycleEvents;
class CommandLineArguments;
class EventSources;
class Logging;
class MainQueue;
class Services;

// The support client's application delegate: owns what lives for the whole run (the registry, the event
// sources, the lifecycle delegate), runs the launch sequence, routes opened links to the session-code logic,
// decides whether the application may quit, and tears everything down in order when it ends.
//
// Threads: the main thread only. Created with `create`: delayed steps hold it weakly.
class AppDelegate final : public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr std::string_view kComponent = "AppDelegate";
  // Pause between attempts to end other copies (and to find the main window).
  static constexpr std::chrono::milliseconds kRetryDelay{1000};
  // After this long of other copies that do not end, the start goes on without them.
  static constexpr std::chrono::seconds kOtherInstancesLimit{10};

  struct Dependencies {
    std::shared_ptr<Services> services;
    // Disposes the registry's services in the registry's order.
    std::function<void()> disposeServices;
    const CommandLineArguments* arguments = nullptr;  // the process's when null
    Logging* logging = nullptr;                       // the shared facade when null
    // Made after the delegate; gets the delegate's main queue and registry.
    std::shared_ptr<ApplicationLifecycleEvents> lifecycle;
    // Where the retries run; required.
    MainQueue* mainQueue = nullptr;
    // The launch time the program entry recorded first thing.
    ApplicationModel::Date launchTime{};
    // When the process started, from the kernel; none when it cannot be read.
    std::function<std::optional<ApplicationModel::Date>()> processStartDate;
    // Connects the network and display sources to the loops; none: no sources.
    std::function<std::shared_ptr<EventSources>(const std::shared_ptr<Services>&)> makeEventSources;
    // Ends other copies of this program; true when none had to be ended.
    std::function<bool()> terminateOtherInstances;
    // Windowed run: sets up the main window (plain, 400 x 300, titled with the application's name) and answers
    // whether there is one. Empty for the headless run.
    std::function<bool()> setUpMainWindow;
    // Brings the running application's main window to the front.
    std::function<void()> bringToFront;
    // Closes every window of the application but the main window (the main window is closing: the
    // application must not stay on in a dialog or a file-transfer window that was left open).
    std::function<void()> closeOtherWindows;
    // The client runs as the copy the unattended agent carries and starts.
    bool usedInTarsel = false;
    // Takes the first machine-load sample, against which later readings are measured.
    std::function<void()> sampleCpuUsage;
    // Ends the application's event loop; `applicationWillTerminate` follows.
    std::function<void()> terminate;
    // The status report of "-writeuserdata", started after the session start and stopped at the end.
    std::function<void()> startExecutionStatus;
    std::function<void()> stopExecutionStatus;
    // The one line that goes to the system log after the logger is shut down.
    std::function<void(const std::string&)> systemLog;
  };

  static std::shared_ptr<AppDelegate> create(Dependencies dependencies);
  explicit AppDelegate(Dependencies dependencies);

  // The launch sequence, once the application object runs.
  void applicationDidFinishLaunching();
  // Single instance, then the lifecycle delegate's start; retried every second while other copies end.
  void setUpMainWindowAndStart();
  // A link opened by the desktop (or handed over by a second copy).
  void handleOpenURL(const std::string& url);
  // The Quit command: during a connected session with the window shown the client loop decides.
  void requestQuit();
  // Whether a termination request may go on.
  bool applicationShouldTerminate();
  // The orderly end: lifecycle, status report, services in the registry's order, logger. Runs once.
  void applicationWillTerminate();
  bool applicationShouldTerminateAfterLastWindowClosed();
  // The main window's close rule: false keeps the window.
  bool mainWindowShouldClose();
  // "consoleLogsLevel" and "fileLogsLevel" from the command line.
  void applyCommandLineLogVerbosity();

  bool sessionStarting() const { return sessionStarting_; }
  bool terminated() const { return terminated_; }
  const std::shared_ptr<ApplicationLifecycleEvents>& lifecycle() const { return dependencies_.lifecycle; }

 private:
  const CommandLineArguments& arguments() const;
  Logging& logging() const;
  void reportStartupMetric();
  void requestApplicationClose();
  void scheduleRetry();

  Dependencies dependencies_;
  std::shared_ptr<Services> services_;
  std::shared_ptr<EventSources> eventSources_;
  bool sessionStarting_ = false;
  bool terminated_ = false;
  bool gaveUpOnOtherInstances_ = false;
  int otherInstanceAttempts_ = 0;
};

}  // namespace orvanta
