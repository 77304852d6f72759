#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "client/control/application/application_reducer.h"
#include "client/control/application/previous_installations.h"
#include "client/control/reboot/unit_locations.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"

namespace platform {
class CapturePermission;
}

namespace orvanta {

class EventDispatchService;
class MainQueue;
class RebootOSUtils;

// The application loop: whether the user interface is shown, whether the screen may be recorded, unattended
// mode, a pending restart and the launch time; and the application-wide chores other loops ask for (other
// installed copies, the screen-recording settings, unattended mode for the session loops, the relaunch before
// a restart, the end of the application when the client loop closes).
//
// Threads: the loop runs on "ApplicationModel Thread". The client-model subscription fires on the client
// loop's thread and only queues events here. Termination requests and their delayed answers go to the main
// queue when one is given.
class AppController final : public ControllerWithEventHandlers<ApplicationModel,
                                                               ApplicationUserEvent,
                                                               ApplicationEffectsFeedbackEvent,
                                                               ApplicationExternalEvent,
                                                               ApplicationEffect> {
 public:
  static constexpr std::string_view kComponent = "App Controller";
  static constexpr std::string_view kRemoveCopiesMessage = "RemoveExisitingCopiesOfApp";
  // How long an allowed termination waits after the relaunch was prepared.
  static constexpr std::chrono::milliseconds kRebootAnswerDelay{1500};

  struct Options {
    // The client and session models and the event dispatch are looked up here.
    std::weak_ptr<Services> services{};
    // Where events for other loops go; the registry's event dispatch when empty.
    std::shared_ptr<EventDispatchService> eventDispatch{};
    // The screen-recording permission; the screen platform's when empty.
    std::shared_ptr<platform::CapturePermission> capturePermission{};
    // Where other copies are looked for; the standard install folders when empty.
    std::optional<PreviousInstallations::Search> installationSearch{};
    // The relaunch preparation; the shared one when null.
    RebootOSUtils* rebootOSUtils = nullptr;
    // Where the relaunch unit goes; the standard locations when empty.
    std::optional<UnitLocations> unitLocations{};
    // The main thread's queue for termination requests and answers; without one they run on the loop's or
    // the scheduler's thread.
    MainQueue* mainQueue = nullptr;
    // Waits the delay of an allowed termination when there is no main queue; the system scheduler when empty.
    std::shared_ptr<Scheduler> scheduler{};
    // Answers the application's pending termination: true lets it go on, false keeps the application running.
    // Without one, an allowed termination is requested through ApplicationTermination.
    std::function<void(bool allow)> answerTermination{};
  };

  AppController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::app; }

  void start() override;
  void stop() override;

  // What runs when the client loop reaches `closed`; the lifecycle delegate may replace it after start.
  void setShutdownClient(std::function<void()> shutdownClient);
  // Asks the application, on the main queue, to terminate.
  void shutdownClientApp();

  // The paths the last search for other copies found; a removal touches no other path.
  std::vector<std::string> lastFoundInstallations() const;

 protected:
  EffectRouter<ApplicationEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  std::shared_ptr<EventDispatchService> eventDispatch() const;
  std::shared_ptr<platform::CapturePermission> capturePermission() const;
  RebootOSUtils& rebootOSUtils() const;
  void applyCommandLineLogLevels();
  void observeClientModel();
  void callShutdownClient();

  void close();
  void setUnattendedMode();
  void showMessage(const std::string& message);
  void openScreenRecordingInSettings();
  void detectPreviousInstallations(bool openSettings);
  void removeExisitingInstallations(const std::vector<std::string>& paths);
  void requestReboot();
  void answerTermination(bool allow, bool delayed);

  const Options options_;
  CancellableSet observers_;
  mutable std::mutex mutex_;
  std::function<void()> shutdownClient_;             // guarded by mutex_
  std::vector<std::string> lastFoundInstallations_;  // guarded by mutex_
};

}  // namespace orvanta
