#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"
#include "client/media/media_bridge_links.h"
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
                                  public MediaServiceDelegate {
 public:
  static constexpr int kStalledConnectionSeconds = 12;
  static constexpr int kJoinTimeoutSeconds = 8;

  struct Options {
    std::weak_ptr<Services> services{};
    // Resolves the proxy again and tells `proxyChanged` when the active proxy changes; none: nothing to do.
    std::shared_ptr<MediaProxySource> proxySource{};
    // Has the socket's engine connect again through the current proxy; none: no engine to reconnect.
    std::function<void()> reconnectSocketEngine{};
  };

  TransportController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::transport; }
  void start() override;

  // The proxy manager's state delegate entry: the active proxy changed (handed over synchronously).
  void proxyChanged(std::optional<TransportModel::Proxy> proxy);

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
