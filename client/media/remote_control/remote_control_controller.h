#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/executor.h"
#include "base/scheduler.h"
#include "client/control/reboot/reboot_error.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/models/brieflog_event.h"
#include "client/framework/models/support_data.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/input/rc_keyboard_event.h"
#include "client/media/remote_control/remote_control_reducer.h"
#include "client/transport/channels/clipboard_channel_delegate.h"
#include "client/transport/channels/privacy_curtain_delegate.h"
#include "client/transport/channels/remote_control_channel_delegate.h"
#include "platform/input/input_monitor.h"

namespace orvanta {

class ClipboardEventsManager;
class OVIO;
class RemoteClipboardSync;

// The remote-control loop: executes the technician's input only while remote control is started, pauses it
// for a while when the person at the computer touches mouse or keyboard (by the session's interrupt policy),
// tells the technician through "rcinterrupt", switches clipboard sync and drives the curtain's flag.
class RemoteControlController final : public ControllerWithEventHandlers<RemoteControlModel,
                                                                         RemoteControlUserEvent,
                                                                         RemoteControlEffectsFeedbackEvent,
                                                                         RemoteControlExternalEvent,
                                                                         RemoteControlEffect>,
                                      public RemoteControlChannelDelegate,
                                      public PrivacyCurtainDelegate,
                                      public ClipboardChannelDelegate,
                                      public RCKeyboardEventDelegate {
 public:
  // What the loop reaches of the rest of the client; every link may be empty (it then does nothing).
  struct Links {
    // The streamed display's id (the streaming loop keeps it).
    std::function<uint32_t()> currentDisplay;
    // The session's id, none before the session is known.
    std::function<std::optional<std::string>()> sessionID;
    // The session's interrupt policy; interrupt when the session data says none.
    std::function<RcInterruptPolicy()> interruptPolicy;
    // Sets "rcinterrupt" on "state"; the completion says whether the server accepted it.
    std::function<void(bool value, double timeout, std::function<void(bool accepted)>)> sendRcInterrupt;
    // Sets "enabled" false on "privacycurtain"; the completion says whether that succeeded.
    std::function<void(std::function<void(bool succeeded)>)> sendCurtainDisabled;
    std::function<void(const BrieflogEvent&)> logBrief;
    // Clipboard synchronisation on or off.
    std::function<void(bool)> setClipboardSync;
    // Runs the technician's restart command for a session; `done` gets the outcome (none: the restart is on
    // its way).
    std::function<void(const RemoteRestartCommand&,
                       const std::string& sessionID,
                       std::function<void(std::optional<RebootError>)> done)>
        runRestart;
    // Shows the person at the computer an error message (the notifications loop).
    std::function<void(const std::string& message)> showError;
    std::function<RemoteShellEnvironment()> shellEnvironment;
    // Runs a command away from the socket queue and the loop.
    std::function<void(std::function<void()>)> runAsync;
  };

  struct Options {
    // The registry: the channels the loop serves and the models it reads. Links left empty are filled from it
    // at start.
    std::weak_ptr<Services> services;
    Links links;
    std::shared_ptr<platform::InputMonitor> monitor;
    std::shared_ptr<Scheduler> scheduler;
    // Where the clipboard is polled (the main thread); without it, and without a setClipboardSync link,
    // clipboard sync stays off.
    Executor clipboardExecutor;
    double interruptDelay = 3.0;
    // How long the local dismissal is ignored after the technician sent the dismissal keys.
    double dismissComboWindow = 1.0;
    // Where the technician's commands post their input; without it they post nothing.
    std::shared_ptr<OVIO> input = nullptr;
  };

  RemoteControlController(ConstructionKey key, Options options);
  ~RemoteControlController() override;

  ControllerKind kind() const override { return ControllerKind::remoteControl; }
  void start() override;
  void stop() override;

  // RemoteControlChannelDelegate
  void executeCommand(std::shared_ptr<ExecutableEvent> event) override;
  void executeSessionAwareCommand(RemoteRestartCommand command) override;
  void executeMouseEvent(std::shared_ptr<ExecutableMouseEvent> event) override;
  void executeKeyboardEvent(std::shared_ptr<RCKeyboardEvent> event) override;
  void clearModifiers() override;
  RemoteShellEnvironment shellEnvironment() override;

  // PrivacyCurtainDelegate
  void setRequestor(std::string name) override;
  void showPrivacyCurtain() override;
  void hidePrivacyCurtain() override;

  // ClipboardChannelDelegate
  void setRemoteClipboardEnabled(bool enabled) override;

  // RCKeyboardEventDelegate
  void agentClickedPrivacyCurtainDismissCombintaion() override;
  void insertModifier(const std::string& name) override;
  void removeModifier(const std::string& name) override;

  // One local input event (from the monitor); public for the tests of the policy.
  void handleLocalInput(const platform::InputEvent& event);
  // The socket came back: ends an interruption the server may still show and runs a pending reset now.
  void socketConnected();

  // The outcome of the technician's restart command: the brief-log line, or the failure shown to the user.
  void reportRebootOutcome(const std::optional<RebootError>& error);
  // The message a failed restart shows.
  static std::string rebootFailureMessage(const RebootError& error);

  uint64_t eventFlags() const;
  bool dismissComboPressedByAgent() const;

 protected:
  EffectRouter<RemoteControlEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }
  Result updateForUserEvent(const RemoteControlModel& model, const RemoteControlUserEvent& event) override;
  Result updateForFeedbackEvent(const RemoteControlModel& model,
                                const RemoteControlEffectsFeedbackEvent& event) override;
  Result updateForExternalEvent(const RemoteControlModel& model,
                                const RemoteControlExternalEvent& event) override;

 private:
  RemoteControlReduceContext context() const;
  void requestInterrupt();
  void scheduleReset();
  void runReset();
  void startMonitor();
  void stopMonitor();
  void stopCurtain();

  void startClipboardSync(const std::shared_ptr<Services>& services);

  Options options_;
  std::shared_ptr<ClipboardEventsManager> clipboardWatcher_;
  std::shared_ptr<RemoteClipboardSync> clipboardSync_;
  // Guards the fields below, which the socket queue, the monitor's thread, the scheduler and the loop share.
  mutable std::mutex lock_;
  std::set<std::string> modifiers_;
  bool dismissComboPressed_ = false;
  TimerHandle dismissComboReset_;
  std::optional<TimerHandle> resetInterrupt_;
  bool monitorRunning_ = false;
  CancellableSet subscriptions_;
};

}  // namespace orvanta
