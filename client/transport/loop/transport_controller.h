#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/proxy/proxy_manager.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"
#include "client/media/media_types.h"
#include "client/transport/loop/transport_reducer.h"
#include "client/transport/socket_service_delegate.h"
#include "platform/net/http_client.h"

namespace orvanta {

class SocketService;
class MediaService;
class CommunicationService;
class EventDispatchService;
class ProxyCredentialFlow;

// The transport loop: starts the socket with the stream and stops it with the session, brings the chosen
// transport up once the session is joined, restarts a failed WebRTC connection once and then falls back to
// tiles, resolves the proxy again on network changes, and ends the session when the socket side says so.
// It is the socket service's and the media service's delegate, and the proxy manager's state and credential
// delegate (all hold it weakly).
class TransportController final : public ControllerWithEventHandlers<TransportModel,
                                                                     TransportUserEvent,
                                                                     TransportEffectsFeedbackEvent,
                                                                     TransportExternalEvent,
                                                                     TransportEffect>,
                                  public SocketServiceDelegate,
                                  public MediaServiceDelegate,
                                  public ProxyStateDelegate,
                                  public ProxyCredentialDelegate {
 public:
  static constexpr int kStalledConnectionSeconds = 12;
  static constexpr int kJoinTimeoutSeconds = 8;

  struct Options {
    std::weak_ptr<Services> services{};
    // The process's proxy manager: handed to the transport services at start, asked to resolve again on
    // network changes; it tells this loop when the active proxy changes. None: nothing to resolve.
    std::shared_ptr<ProxyManager> proxyManager{};
    // How credentials the user types for a challenging proxy are tried before they are used and stored: a
    // request to `probeUrl` (the back end's base address) through the proxy.
    std::function<std::string()> probeUrl{};
    std::vector<std::string> probeTrustAnchorsPem{};
    // None: the user is not asked, and only credentials kept for the proxy answer its challenges.
    std::shared_ptr<platform::net::HttpClient> probeClient{};
    std::chrono::milliseconds probeTimeout{60000};
  };

  TransportController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::transport; }
  const std::shared_ptr<ProxyManager>& proxyManager() const { return options_.proxyManager; }
  void start() override;

  // ProxyStateDelegate: the active proxy changed (handed over synchronously).
  void proxyStateChanged(std::optional<Proxy> proxy) override;
  // ProxyCredentialDelegate: a stored credential answers at once; otherwise the user is asked once and the
  // answer is tried through the proxy first (see ProxyCredentialFlow). Returns at once, from any thread.
  void provideProxyCredentials(const ProxySpace& space, platform::net::ProxyAuthAnswer answer) override;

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
  // Credentials a proxy accepted: the socket's engine connects again with them and WebRTC starts over.
  void proxyCredentialsAccepted();

  Options options_;
  // Made at start when there is a proxy manager; read from the threads that deliver challenges.
  std::shared_ptr<ProxyCredentialFlow> credentialFlow_;
  int webrtcReconnectAttempts_ = 0;  // touched only on the loop's thread
};

}  // namespace orvanta
