#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/backend/proxy/proxy_manager.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"
#include "client/media/media_types.h"
#include "client/transport/loop/transport_reducer.h"
#include "client/transport/socket_service_delegate.h"

namespace orvanta {

class SocketService;
class MediaService;
class CommunicationService;
class EventDispatchService;

// The transport loop: starts the socket with the stream and stops it with the session, brings the chosen
// transport up once the session is joined, restarts a failed WebRTC connection once and then falls back to
// tiles, resolves the proxy again on network changes, and ends the session when the socket side says so.
// It is the socket service's and the media service's delegate (both hold it weakly).
class TransportController final : public ControllerWithEventHandlers<TransportModel,
                                                                     TransportUserEvent,
                                                                     TransportEffectsFeedbackEvent,
                                                                     TransportExternalEvent,
                                                                     TransportEffect>,
                                  public SocketServiceDelegate,
                                  public MediaServiceDelegate,
                                  public ProxyStateDelegate {
 public:
  static constexpr int kStalledConnectionSeconds = 12;
  static constexpr int kJoinTimeoutSeconds = 8;

  struct Options {
    std::weak_ptr<Services> services{};
    // The process's proxy manager: handed to the transport services at start, asked to resolve again on
    // network changes; it tells this loop when the active proxy changes. None: nothing to resolve.
    std::shared_ptr<ProxyManager> proxyManager{};
    // Has the socket's engine connect again through the current proxy; none: no engine to reconnect.
    std::function<void()> reconnectSocketEngine{};
  };

  TransportController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::transport; }
  void start() override;

  // ProxyStateDelegate: the active proxy changed (handed over synchronously).
  void proxyStateChanged(std::optional<Proxy> proxy) override;

  // SocketServiceDelegate
  void socketConnectionFailed(SocketDisconnectReason reason, bool retry) override;
  void socketDisconnected(SocketDisconnectReason reason) override;
  void socketTerminationStarted() override;
  void socketTerminated() override;
  void socketStateChanged(platform::socketio::SocketIoStatus status) override;

  // MediaServiceDelegate (posted asynchronously)
  void mediaConnectionStateChanged(MediaConnectionState state) override;
  void mediaFailedWithUnrecoverableError(MediaServiceFailure failure) override;

  // WebRTC restarts since WebRTC last connected; read on the loop's thread (tests read it after a sync event).
  int webrtcReconnectAttempts() const { return webrtcReconnectAttempts_; }

 protected:
  EffectRouter<TransportEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  std::shared_ptr<SocketService> socket() const;
  std::shared_ptr<MediaService> media() const;
  std::shared_ptr<CommunicationService> communication() const;
  std::shared_ptr<EventDispatchService> eventDispatch() const;

  void handle(const TransportEffect& effect);
  void connectWebrtc();
  void restartMedia();
  void handleWebrtcStateChange();
  void notifyTransportType(const TransportChangeReason& reason);
  void endSession(bool retry);

  Options options_;
  int webrtcReconnectAttempts_ = 0;  // touched only on the loop's thread
};

}  // namespace orvanta
