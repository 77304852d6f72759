#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "agent/service/request_http_service.h"
#include "agent/service/tarsel_client_reducer.h"
#include "agent/service/tarsel_socket_service.h"
#include "base/repeating_timer.h"
#include "base/scheduler.h"
#include "base/timer_handle.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/observe/cancellable.h"

namespace orvanta {
class InterProcessCommunicationService;
}

namespace tarsel {

class AwakeNetworkManager;
class TarselSupportSession;
class TheStorageService;

// The agent's event/effect loop: validates the group key, connects the socket once the key is valid, sends
// the handshake and the keepalive every 30 s, keeps the hide-window preference and reacts to the support
// client. The transitions are `reduceTarselClient` over the model and the stored facts read just before each
// event; everything that waits, sends or stores is an effect handled here on the loop's thread.
//
// The socket calls in on its handler queue: status changes and refused handshakes are queued to the loop,
// accepted handshakes and forced ends of a session are handed over (the handler queue waits for the loop).
// So no effect handler ever waits for the socket handler queue: effects only hand sends to it.
class TarselClientController final
    : public orvanta::ControllerWithEventHandlers<TarselClientModel,
                                                  TarselClientUserEvent,
                                                  TarselClientEffectsFeedbackEvent,
                                                  TarselClientExternalEvent,
                                                  TarselClientEffect>,
      public TarselSocketEventDelegate,
      public TarselSocketServiceDelegate {
 public:
  static constexpr std::string_view kComponent = "TarselClient Controller";
  static constexpr double kKeepAliveIntervalSeconds = 30.0;
  // The back-off of a group-key validation that failed for a reason that heals by itself.
  static constexpr double kFirstRetrySeconds = 30.0;
  static constexpr double kLastRetrySeconds = 600.0;

  struct Dependencies {
    std::shared_ptr<TarselSocketService> socket;
    std::shared_ptr<TheStorageService> storage;
    std::function<void(const std::string& key, RequestHTTPService::Completion<ValidateOrgKeyResponse>)>
        validateOrgKey;
    // The updater's group identifier.
    std::function<void(const std::string& groupId)> setUpdaterGroupId;
    std::shared_ptr<orvanta::InterProcessCommunicationService> interprocessCommunication;
    std::shared_ptr<TarselSupportSession> supportSession;
    // The password manager: a new key pair's public half, and the device signature.
    std::function<std::optional<std::string>()> generateKeyPair;
    std::function<std::string()> deviceSignature;
    // Times the keepalive and the validation retry.
    std::shared_ptr<orvanta::Scheduler> scheduler;
    // A new device identifier (an upper-case UUID).
    std::function<std::string()> newUuid;
  };

  TarselClientController(ConstructionKey key, Dependencies dependencies);
  ~TarselClientController() override;

  orvanta::ControllerKind kind() const override { return orvanta::ControllerKind::tarselClient; }
  void start() override;
  void stop() override;

  // The awake manager's callbacks: should-reconnect holds the loop weakly, wake and unlock reopen the
  // existing connection's transport.
  void installAwakeCallbacks(AwakeNetworkManager& manager);

  // TarselSocketEventDelegate
  void handleSocketAction(TarselSocketAction action, const Json& payload) override;
  // TarselSocketServiceDelegate
  void socketStatusChanged(platform::socketio::SocketIoStatus status) override;
  void socketForceEndSession(TarselSocketDisconnectReason reason) override;

  // For the support-client side: queued, or handed over (the caller waits for the loop).
  void postFeedback(TarselClientEffectsFeedbackEvent event);
  void handOver(TarselClientEffectsFeedbackEvent event);

  // The facts the transitions read, from the store.
  TarselClientFacts facts() const;

  // An upper-case random UUID.
  static std::string randomUuid();

 protected:
  Result updateForUserEvent(const TarselClientModel& model, const TarselClientUserEvent& event) override;
  Result updateForFeedbackEvent(const TarselClientModel& model,
                                const TarselClientEffectsFeedbackEvent& event) override;
  Result updateForExternalEvent(const TarselClientModel& model,
                                const TarselClientExternalEvent& event) override;
  orvanta::EffectRouter<TarselClientEffect> effectRouter() override;

 private:
  void validateGroupKey(const std::string& typed);
  void handleValidationFailure(const std::optional<orvanta::TransportError>& error);
  void scheduleValidationRetry();
  void startKeepAliveTimer();
  void cancelKeepAliveTimer();
  void startHandshake();
  void loadHideUIPreference();
  void clearPersistedSessionCode();
  void sendPkgUIModeVisibility(bool showUI);
  void persistHideUIPreference(bool hideUI);
  void handleHandshakeResponse(const Json& payload);
  void handleKeepAliveResponse(const Json& payload);
  void handleRequestPubkey(const Json& payload);

  Dependencies dependencies_;
  std::mutex timerLock_;
  std::shared_ptr<orvanta::RepeatingTimer> keepAliveTimer_;
  orvanta::TimerHandle retryTimer_;
  double nextRetrySeconds_ = kFirstRetrySeconds;
  orvanta::CancellableSet cancellables_;
};

}  // namespace tarsel
