#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "base/timer_handle.h"
#include "client/control/client/client_reducer.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/models/support_config.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"

namespace orvanta {

class BackendService;
class EventDispatchService;
class SessionExpirationHandler;
class SocketService;
struct CertificateWarning;

// The client loop: carries a session code from the prompt through discovery, device validation and consent to
// a running session, and back through its end to the closing of the application. Its reducers are the pure
// functions of client_reducer.h; this class adds the effects, the consent monitor, the closing countdown and
// the session observer.
//
// Threads: the loop runs on "ClientModel Thread". Back-end answers, countdown ticks and the session observer
// arrive on other threads; they only read the published copies and hand events to the loop's thread.
class ClientController final : public ControllerWithEventHandlers<ClientModel,
                                                                  ClientUserEvent,
                                                                  ClientEffectsFeedbackEvent,
                                                                  ClientExternalEvent,
                                                                  ClientEffect> {
 public:
  static constexpr std::string_view kComponent = "Client Controller";
  static constexpr double kDefaultAuthorizationTimeoutSecs = 60.0;
  static constexpr double kAuthorizationPollIntervalSecs = 10.0;
  static constexpr std::string_view kConfirmEndSessionMessage = "DialogEndSession";

  struct Options {
    // Storage, inter-process messages, the session model and the event dispatch are looked up here.
    std::weak_ptr<Services> services{};
    // Consent polls; none: the monitor only waits for the deadline.
    std::shared_ptr<BackendService> backend{};
    // The option "userPromptTimeoutSeconds"; used when greater than 0.
    std::optional<int> userPromptTimeoutSeconds{};
    // A root copy in the login window closes without a countdown.
    bool rootLoginWindowRun = false;
    // Where the consent deadline and the countdown wait; the system scheduler when empty.
    std::shared_ptr<Scheduler> scheduler{};
    // Where events for other loops go; the registry's event dispatch when empty.
    std::shared_ptr<EventDispatchService> eventDispatch{};
    // The device certificates a session's validation settings accept, as PEM texts; empty: the machine's
    // certificate store through DeviceValidationManager.
    std::function<std::vector<std::string>(const SupportConfig::Validation&)> validateDevice{};
    // Told when a code turns out to belong to an ended session; may also be set later.
    std::shared_ptr<SessionExpirationHandler> sessionExpirationHandler{};
    // What the client configuration adds to the machine's certificate store when `validateDevice` is empty:
    // roots trusted besides the system's (PEM) and the machine's certificate folder.
    std::optional<std::string> extraTrustAnchorsPem{};
    std::optional<std::string> deviceCertificatesFolder{};
    // Whether the network is connected now, asked when a session could not be found; empty: connected.
    std::function<bool()> networkConnected{};
    // Ends the network monitoring when the client stops its services; may be empty.
    std::function<void()> stopNetworkMonitoring{};
  };

  ClientController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::client; }

  void start() override;
  void stop() override;

  // The edition's handler, given by the application's lifecycle delegate once the controllers exist. Any thread.
  void setSessionExpirationHandler(std::shared_ptr<SessionExpirationHandler> handler);
  // The handler an ended code is reported to now. Any thread.
  std::shared_ptr<SessionExpirationHandler> sessionExpirationHandler();

 protected:
  Result updateForUserEvent(const ClientModel& model, const ClientUserEvent& event) override;
  Result updateForFeedbackEvent(const ClientModel& model, const ClientEffectsFeedbackEvent& event) override;
  Result updateForExternalEvent(const ClientModel& model, const ClientExternalEvent& event) override;
  EffectRouter<ClientEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  double maxWaitSecs() const;
  std::optional<SessionModel> sessionModel() const;
  std::shared_ptr<EventDispatchService> eventDispatch() const;
  std::shared_ptr<SocketService> socketService() const;
  void installSessionObserver();

  void discoverSession(const std::string& code);
  void validateDevice();
  void confirmEndSession();
  void handleDiscoveryFailure(const SessionModel::SessionInitiationFailureReason& reason);
  void startSession(std::optional<bool> optOutRecording);
  void endSupport();
  void leaveSession();
  void addClosingObserver();
  void startAuthorizationMonitor();
  void scheduleNextCheck();
  void checkAuthorizationProgress();
  void notifyConsentRefused(const std::string& reason);
  void close(int delay);
  void startAutoClose(std::optional<int> countdown);
  void stopServices();
  // Remembers the session's code and identifier with each certificate the user let through.
  void saveIgnoreCertWarningIDs();
  // The back end's question about a server certificate that does not match the pinned keys (any thread).
  void handleInvalidCertificate(const CertificateWarning& warning, std::function<void(bool proceed)> answer);
  // Whether a pair stored for this session (by code or identifier) covers that host and certificate.
  bool certificateRememberedForSession(const std::string& host, const std::string& fingerprint);
  // A message of the notifications loop with an error look and nothing to answer.
  void showError(const std::string& message, bool async);
  static void reportUnrouted(const ClientEffect& effect);
  void replaceAutoCloseTimer(TimerHandle timer);
  void cancelAutoCloseTimer();

  // A server certificate the user let through this run: its host and SHA-256 fingerprint.
  struct AcceptedCertificate {
    std::string host;
    std::string fingerprint;
    bool operator==(const AcceptedCertificate&) const = default;
  };

  const Options options_;
  const std::shared_ptr<Scheduler> scheduler_;
  CancellableSet sessionStateObservers_;
  std::mutex mutex_;
  std::optional<Scheduler::Clock::time_point> authorizationMonitorStartedAt_;
  TimerHandle autoCloseTimer_;                                          // guarded by mutex_
  std::shared_ptr<SessionExpirationHandler> sessionExpirationHandler_;  // guarded by mutex_
  std::vector<AcceptedCertificate> acceptedCertificates_;               // guarded by mutex_
};

}  // namespace orvanta
