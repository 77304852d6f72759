#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/synchronized.h"
#include "client/control/events/session_events.h"
#include "client/control/session/session_reducer.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"
#include "client/logging/applogger/log_entry.h"
#include "client/transport/channels/permission_grants_channel_delegate.h"
#include "client/transport/channels/permission_request_delegate.h"
#include "client/transport/channels/viewers_channel_delegate.h"

namespace orvanta {

class PrivacyCurtainChannel;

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

  struct Options {
    // The registry: channels, storage and the other loops' models are looked up in it when needed.
    std::weak_ptr<Services> services{};
  };

  SessionController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::session; }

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

  // The "Session Status" output's entry: a `status` entry becomes the status line "HH:mm:ss.SSS message",
  // queued to the loop; entries of other levels are ignored.
  void receiveLogEntry(const LogEntry& entry);

 protected:
  EffectRouter<SessionEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  class StatusOutput;

  void installStreamingObserver();
  // Effects carried out here; the others are logged as not built yet.
  void saveStatusMessages();
  void loadStatusMessages();
  static void reportNotBuilt(const SessionEffect& effect);

  const Options options_;
  CancellableSet enhancedLoggingStateObservers_;
  CancellableSet streamingObservers_;
  CancellableSet stateObservers_;
  // Nothing sets it yet; stop clears it.
  Synchronized<std::shared_ptr<PrivacyCurtainChannel>> privacyCurtainChannel_;
};

}  // namespace orvanta
