#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "base/synchronized.h"
#include "base/timer_handle.h"
#include "client/backend/backend_call_status.h"
#include "client/control/events/session_events.h"
#include "client/control/session/session_reducer.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/models/branding_theme.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"
#include "client/logging/applogger/log_entry.h"
#include "client/transport/channels/permission_grants_channel_delegate.h"
#include "client/transport/channels/permission_request_delegate.h"
#include "client/transport/channels/viewers_channel_delegate.h"
#include "platform/awake/sleep_inhibitor.h"

namespace orvanta {

class BackendService;
class HostCommandsChannel;
class StateChannel;
class EventDispatchService;
class PermissionGrantsChannel;
class PrivacyCurtainChannel;
class RebootOSUtilsPKG;
struct EnhancedLoggingModel;
struct LaserPointerModel;
struct RemoteControlModel;

// The edition's hook for the start and end of a session: while the session loop holds one, it keeps the
// session's code in the relaunch file from the start of a session to its end. The loop only tests whether it
// holds one.
class SessionStartStopHandler {
 public:
  virtual ~SessionStartStopHandler() = default;
};

// The session loop: carries one support session from its code to its end and is the only writer of
// SessionModel. Its reducers are the pure functions of session_reducer.h; this class adds what touches the
// world: the delegate entries of the viewers, permission-grants, permission-requests and privacy-curtain
// channels, the streaming observer, the "Session Status" output of the logger (which turns every brief log
// line into a status message) and the effect router.
//
// Threads: the loop runs on "SessionModel Thread". The channel entries are called on the socket queue, the
// log output on the logger's output queue, the streaming observer on the streaming loop's thread; none of
// them touches the model, they only read the published copy and hand events to the loop's thread.
class SessionController final : public ControllerWithEventHandlers<SessionModel,
                                                                   SessionUserEvent,
                                                                   SessionEffectsFeedbackEvent,
                                                                   SessionExternalEvent,
                                                                   SessionEffect>,
                                public ViewersChannelDelegate,
                                public PermissionGrantsChannelDelegate,
                                public PermissionRequestDelegate {
 public:
  static constexpr std::string_view kComponent = "Session Controller";
  static constexpr std::string_view kStatusOutputName = "Session Status";

  // How long ending or leaving waits for the recorder link to report that recording stopped.
  static constexpr std::chrono::seconds kRecorderStopTimeout{10};
  static constexpr std::string_view kDisplayHoldReason = "Orvanta session started";

  struct Options {
    // The registry: channels, storage and the other loops' models are looked up in it when needed.
    std::weak_ptr<Services> services{};
    // Discovery and the start of the support stream; the transport services' back end when empty.
    std::shared_ptr<BackendService> backend{};
    // Where events for other loops go; the registry's event dispatch when empty.
    std::shared_ptr<EventDispatchService> eventDispatch{};
    // Keeps the display awake while a session runs; none: the display is left alone.
    std::shared_ptr<platform::awake::DisplayWake> displayWake{};
    // The relaunch file's keeper; the shared one when empty.
    std::shared_ptr<const RebootOSUtilsPKG> rebootUtils{};
    // Applies a session's branding to the interface; until it is set the branding is only logged.
    std::function<void(const BrandingTheme&)> applyBranding{};
    // Times the wait for the recorder link; the system scheduler when empty.
    std::shared_ptr<Scheduler> scheduler{};
  };

  SessionController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::session; }
  const Options& options() const { return options_; }

  // Becomes the delegate of the four channels, installs the streaming observer and registers the
  // "Session Status" output.
  void start() override;
  // Stores the status messages, cancels the observers and stops the loop.
  void stop() override;

  // ViewersChannelDelegate: the list and a removal wait until the loop has taken them; an added viewer is
  // queued.
  void didRequestUpdateViewers(std::vector<Viewer> viewers) override;
  void didRequestAddViewer(Viewer viewer) override;
  void didRequestRemoveViewer(std::string identifier) override;

  // PermissionGrantsChannelDelegate: both wait until the loop has taken the event.
  void didApprovePermissionRequest(PermissionRequest request) override;
  void approvedRequestRemoved(std::string identifier) override;

  // PermissionRequestDelegate: both wait until the loop has taken the event. A request is granted at once or
  // shown to the user as permissionIntakeEvent decides from the published model.
  void handlePermissionRequested(PermissionRequest request) override;
  void permissionRequestRemoved(std::string connectionId,
                                std::optional<PermissionPrivilege> privilege) override;

  // Set by the installer edition's lifecycle; held until `stop`.
  void setSessionStartStopHandler(std::shared_ptr<SessionStartStopHandler> handler) {
    sessionStartStopHandler_.set(std::move(handler));
  }

  // The "Session Status" output's entry: a `status` entry becomes the status line "HH:mm:ss.SSS message",
  // queued to the loop; entries of other levels are ignored.
  void receiveLogEntry(const LogEntry& entry);

 protected:
  EffectRouter<SessionEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  class StatusOutput;

  void installStreamingObserver();
  std::shared_ptr<Services> services() const { return options_.services.lock(); }
  std::shared_ptr<EventDispatchService> eventDispatch() const;
  std::shared_ptr<BackendService> backend() const;
  const RebootOSUtilsPKG& rebootUtils() const;
  // The channels the effects write to; null without a communication service, or once the end of the session
  // dropped the channels.
  std::shared_ptr<PermissionGrantsChannel> permissionGrantsChannel() const;
  std::shared_ptr<PrivacyCurtainChannel> privacyCurtainChannelForAnswers() const;
  std::shared_ptr<StateChannel> stateChannel() const;
  std::shared_ptr<HostCommandsChannel> hostCommandsChannel() const;
  // The session identifier under which session values are kept; empty without one.
  std::string sessionKey() const;
  std::optional<RemoteControlModel> remoteControlModel() const;
  std::optional<LaserPointerModel> laserPointerModel() const;

  // Start of a session (session_start_effects.cpp).
  void initiateMeeting(const std::string& code);
  void handleInitiateSupportResult(std::optional<SessionInitiationData> data, BackendCallStatus status);
  void startMeeting(const std::string& code);
  void handleStartSupportStreamResponse(std::optional<SupportData> data,
                                        BackendCallStatus status,
                                        std::optional<std::string> message);
  void postSessionStart();
  void postSessionStartFailure(const std::string& message);
  void startStreaming();
  void updateThemeBranding(const SupportConfig& config);
  void showRetrySession();
  void dismissRetrySession();
  void reset();

  // Permissions and viewers (session_permission_effects.cpp).
  void notifyUserWithPermissionRequest(const PermissionRequest& request);
  void approvePermissionRequest(const PermissionRequest& request);
  // Keeps the user's approval of the privilege for the request's technician in session storage.
  void recordApproval(const PermissionRequest& request);
  // Whether a grant the service reports is covered by the user's consent; logs the refusal of one that is not.
  bool grantApprovedByUser(const PermissionRequest& grant) const;
  void rejectPermissionRequest(const PermissionRequest& request);
  void removePermissionRequest(const std::string& id, std::optional<PermissionPrivilege> privilege);
  void cancelApprovedPermissionRequest(const std::string& id, std::optional<PermissionPrivilege> privilege);
  void startFeatureIfPermissionApproved(const PermissionRequest& request);
  void startFeatureIfHolderJoined(PermissionPrivilege privilege, const std::string& viewerId);
  void stopFeatureIfHolderLeft(PermissionPrivilege privilege, const std::string& viewerId);
  void checkFeaturesIfViewersUpdated(const std::vector<Viewer>& viewers);
  void fetchPermissionsWhenViewerJoined(const std::string& viewerId);
  void revokePermissionsAndStop(PermissionPrivilege privilege);
  // Remote control and the laser pointer: whether each runs (or a start of ours is on its way), and their
  // starts and stops. A start is sent only once until the feature's loop has acted on it.
  bool featureRunningOrStarting(PermissionPrivilege privilege) const;
  bool featureRunning(PermissionPrivilege privilege) const;
  void startFeature(PermissionPrivilege privilege);
  void stopFeature(PermissionPrivilege privilege, bool waitForTheLoop);

  // Pause, resume, end and housekeeping (session_end_effects.cpp).
  void pauseOrResumeSession(bool pause);
  void endOrLeaveMeeting(bool endForEverybody);
  void finishEndOrLeave(bool endForEverybody);
  // Cancels the running time limit and keeps the new one (empty: none).
  void replaceRecorderStopTimer(TimerHandle timer);
  void endSession();
  void saveStatusMessages();
  void loadStatusMessages();
  void disableScreenSleep();
  void enableScreenSleep();

  const Options options_;
  CancellableSet enhancedLoggingStateObservers_;
  CancellableSet streamingObservers_;
  CancellableSet stateObservers_;
  // Nothing sets it yet; stop clears it.
  Synchronized<std::shared_ptr<PrivacyCurtainChannel>> privacyCurtainChannel_;
  Synchronized<std::shared_ptr<SessionStartStopHandler>> sessionStartStopHandler_;
  const std::shared_ptr<Scheduler> scheduler_;
  // The wait for the recorder link: its time limit, cancelled when the wait ends first.
  std::mutex recorderTimerLock_;
  TimerHandle recorderStopTimer_;  // guarded by recorderTimerLock_
  // The display-awake hold; touched only on the loop's thread.
  std::unique_ptr<platform::awake::AwakeHold> displayHold_;
  // The feature models as they were when a start of ours went out; while they are unchanged the start is
  // still on its way.
  struct PendingStarts;
  std::shared_ptr<PendingStarts> pendingStarts_;
};

}  // namespace orvanta
