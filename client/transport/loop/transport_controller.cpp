#include "client/transport/loop/transport_controller.h"

#include <csignal>
#include <string>
#include <utility>

#include "client/backend/proxy/proxy_credential_flow.h"
#include "client/control/events/session_events.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/media/media_service.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/channels/socket_service.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/channels/stream_settings_channel.h"
#include "client/transport/channels/system_channel.h"
#include "client/transport/channels/transport_services.h"
#include "client/transport/loop/proxy_manager_media_source.h"
#include "client/transport/socket_disconnect_reason.h"
#include "client/transport/the_transport_services.h"

namespace orvanta {
namespace {

constexpr std::string_view kComponent = "Transport Controller";

using X = TransportExternalEvent;
using F = TransportEffectsFeedbackEvent;
using E = TransportEffect;
using Type = TransportModel::StreamingTransportType;

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

std::string failureText(const MediaServiceFailure& failure) {
  using K = MediaServiceFailure::Kind;
  switch (failure.kind) {
    case K::sdp:
      return "SDP exchange failed: " + localized(failure.text);
    case K::captureInternal:
      return "Capture internal failure: " + failure.text;
    case K::captureNoDisplay:
      return "Capture no display: " + failure.text;
    case K::internal:
      return "Media internal failure: " + failure.text;
    case K::tooManyFailedConnectAttempts:
      return "webrtc exceeded " + std::to_string(kMaxWebrtcReconnectAttempts) + " connect attempts";
  }
  return "Media internal failure: " + failure.text;
}

std::optional<StreamFailoverReason> failoverReason(const TransportChangeReason& reason) {
  if (const auto* fatal = std::get_if<TransportChangeReason::FatalError>(&reason.value)) {
    return fatal->failure.kind == MediaServiceFailure::Kind::tooManyFailedConnectAttempts
               ? StreamFailoverReason::webrtcTimeout
               : StreamFailoverReason::webrtcFailed;
  }
  if (std::holds_alternative<TransportChangeReason::ServerRequest>(reason.value))
    return StreamFailoverReason::clientServerRequest;
  return std::nullopt;
}

}  // namespace

TransportController::TransportController(ConstructionKey key, Options options)
    : ControllerWithEventHandlers(key, &reduceTransport), options_(std::move(options)) {}

std::shared_ptr<SocketService> TransportController::socket() const {
  auto services = options_.services.lock();
  auto transport = services ? services->transport() : nullptr;
  return transport ? transport->socket() : nullptr;
}

std::shared_ptr<MediaService> TransportController::media() const {
  auto services = options_.services.lock();
  return services ? services->media() : nullptr;
}

std::shared_ptr<CommunicationService> TransportController::communication() const {
  auto services = options_.services.lock();
  return services ? services->communication() : nullptr;
}

std::shared_ptr<EventDispatchService> TransportController::eventDispatch() const {
  auto services = options_.services.lock();
  auto controllers = services ? services->controller() : nullptr;
  return controllers ? controllers->eventDispatch() : nullptr;
}

void TransportController::start() {
  // A peer closing the connection mid-write must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  const auto self = weakSelf<TransportController>();
  if (auto socket = this->socket()) {
    socket->setDelegate(self);
    socket->setResetStalledMode(ResetStalledMode::connectingIndefinitely(kStalledConnectionSeconds));
    socket->setResetChildConnectMode(ResetChildConnectTimeoutMode::timeout(kJoinTimeoutSeconds));
  } else {
    logger().error(kComponent, "No socket service: the session connection is not driven.");
  }
  auto media = this->media();
  if (media)
    media->setDelegate(self);
  if (options_.proxyManager) {
    if (options_.probeClient) {
      ProxyCredentialFlow::Dependencies flow;
      flow.manager = options_.proxyManager;
      // Asked from the thread of the challenged connection, which must not wait for the notifications loop.
      flow.notify = [self](NotificationsExternalEvent event) {
        auto controller = self.lock();
        auto dispatch = controller ? controller->eventDispatch() : nullptr;
        if (dispatch) {
          dispatch->sendAsync(std::move(event));
        } else if (auto* question =
                       std::get_if<NotificationsExternalEvent::RequestProxyUserPassword>(&event.value)) {
          // Nobody can answer: the question counts as cancelled, so the waiting challenges end.
          question->callback(false, "", "");
        }
      };
      flow.client = options_.probeClient;
      flow.probeUrl = options_.probeUrl;
      flow.trustAnchorsPem = options_.probeTrustAnchorsPem;
      flow.probeTimeout = options_.probeTimeout;
      flow.credentialsAccepted = [self] {
        if (auto controller = self.lock())
          controller->proxyCredentialsAccepted();
      };
      credentialFlow_ = std::make_shared<ProxyCredentialFlow>(std::move(flow));
    }
    options_.proxyManager->setStateDelegate(self);
    options_.proxyManager->setCredentialsDelegate(self);
    if (media)
      media->setProxySource(std::make_shared<ProxyManagerMediaSource>(options_.proxyManager));
    auto services = options_.services.lock();
    // Every HTTP request and socket connection from now on takes its proxy from the manager.
    if (auto transport =
            std::dynamic_pointer_cast<TheTransportServices>(services ? services->transport() : nullptr))
      transport->setProxyManager(options_.proxyManager);
  }
  if (auto communication = this->communication()) {
    communication->channel<StreamSettingsChannel>()->setWebrtcEligibleSink(
        [self](Type type, WebrtcEligibilityOrigin origin) {
          auto controller = self.lock();
          if (!controller)
            return;
          TransportChangeReason reason =
              origin == WebrtcEligibilityOrigin::transportInitialization
                  ? TransportChangeReason{TransportChangeReason::TransportInitialization{}}
                  : TransportChangeReason{TransportChangeReason::ServerRequest{}};
          controller->dispatchEvent(X{X::ChangeTransportType{type, std::move(reason)}});
        });
  }
}

void TransportController::proxyStateChanged(std::optional<Proxy> proxy) {
  std::optional<TransportModel::Proxy> shown;
  if (proxy) {
    const char* type = proxy->type == ProxyType::https   ? "https"
                       : proxy->type == ProxyType::socks ? "socks"
                                                         : "http";
    shown = TransportModel::Proxy{type, proxy->host, proxy->port};
  }
  dispatchEventSync(F{F::DidChangeProxyState{std::move(shown)}});
}

void TransportController::provideProxyCredentials(const ProxySpace& space,
                                                  platform::net::ProxyAuthAnswer answer) {
  if (credentialFlow_) {
    credentialFlow_->provideProxyCredentials(space, std::move(answer));
    return;
  }
  // Without a way to try typed credentials only kept ones are offered.
  auto stored = options_.proxyManager ? options_.proxyManager->proxyCredentialsStorage().credentials(space)
                                      : std::nullopt;
  answer(std::move(stored));
}

void TransportController::proxyCredentialsAccepted() {
  if (auto socket = this->socket())
    socket->reconnectEngine();
  if (auto media = this->media())
    media->stop([](std::optional<nlohmann::json>) {});
}

void TransportController::socketStateChanged(platform::socketio::SocketIoStatus status) {
  auto socket = this->socket();
  dispatchEventSync(X{X::SocketStateChanged{status, socket ? socket->statusDescription() : std::string()}});
}

void TransportController::mediaConnectionStateChanged(MediaConnectionState state) {
  dispatchEvent(X{X::WebrtcStateChanged{state}});
}

void TransportController::mediaFailedWithUnrecoverableError(MediaServiceFailure failure) {
  dispatchEvent(X{X::WebrtcFailedWithUnrecoverableError{std::move(failure)}});
}

void TransportController::socketConnectionFailed(SocketDisconnectReason reason, bool retry) {
  const std::string text(socketDisconnectReasonText(reason));
  logger().info(kComponent, text);
  if (!retry) {
    if (auto dispatch = eventDispatch()) {
      dispatch->send(NotificationsExternalEvent{
          NotificationsExternalEvent::Confirm{text, AppNotification::NotificationType::error, [] {}}});
    }
  }
  endSession(retry);
}

void TransportController::socketDisconnected(SocketDisconnectReason reason) {
  logger().info(kComponent,
                "Received socket disconnect. Reason: " + std::string(socketDisconnectReasonText(reason)));
  endSession(false);
}

void TransportController::socketTerminationStarted() {
  logger().info(kComponent, "Received socketTerminationStarted");
  endSession(false);
}

void TransportController::socketTerminated() {
  logger().info(kComponent, "Received socketTerminated");
  endSession(false);
}

void TransportController::endSession(bool retry) {
  logger().info(kComponent, "Forcing end of session.");
  auto dispatch = eventDispatch();
  if (!dispatch)
    return;
  if (retry)
    dispatch->sendAsync(SessionExternalEvent{SessionExternalEvent::ShowRetrySession{}});
  else
    dispatch->sendAsync(SessionExternalEvent{SessionExternalEvent::EndSession{}});
}

EffectRouter<TransportEffect> TransportController::effectRouter() {
  EffectRouter<TransportEffect> router;
  auto weak = weakSelf<TransportController>();
  auto route = [&]<typename Case>(Case*) {
    router.on<Case>([weak](const Case& item) {
      if (auto self = weak.lock())
        self->handle(TransportEffect{item});
    });
  };
  [&]<typename... Cases>(std::variant<Cases...>*) {
    (route(static_cast<Cases*>(nullptr)), ...);
  }(static_cast<decltype(TransportEffect::value)*>(nullptr));
  return router;
}

void TransportController::restartMedia() {
  auto media = this->media();
  if (!media)
    return;
  media->stop([weak = std::weak_ptr<MediaService>(media)](std::optional<nlohmann::json>) {
    if (auto media = weak.lock())
      media->restart();
  });
}

void TransportController::connectWebrtc() {
  const MediaConnectionState state = model().webrtcState;
  auto media = this->media();
  if (state == MediaConnectionState::newState) {
    if (media)
      media->restart();
  } else if (state == MediaConnectionState::failed || state == MediaConnectionState::closed) {
    restartMedia();
  } else {
    logger().info(kComponent, "Letting webrtc finish its reconnect. Current state: " +
                                  std::to_string(static_cast<int>(state)) + " ");
  }
}

void TransportController::handleWebrtcStateChange() {
  const auto decision = decideWebrtcStateChange(model(), webrtcReconnectAttempts_);
  webrtcReconnectAttempts_ = decision.attempts;
  switch (decision.action) {
    case WebrtcStateDecision::Action::restart:
      restartMedia();
      break;
    case WebrtcStateDecision::Action::fallBackToTiles:
      dispatchEventSync(
          X{X::ChangeTransportType{Type::socket,
                                   {TransportChangeReason::FatalError{
                                       {MediaServiceFailure::Kind::tooManyFailedConnectAttempts, ""}}}}});
      break;
    case WebrtcStateDecision::Action::none:
      break;
  }
}

void TransportController::notifyTransportType(const TransportChangeReason& reason) {
  auto communication = this->communication();
  if (!communication)
    return;
  // A change of the media's state (a failed connection, a restart) can come after the end of the session
  // dropped the channels: then nobody is left to tell.
  auto hostCommands = communication->findChannel<HostCommandsChannel>();
  auto state = communication->findChannel<StateChannel>();
  auto system = communication->findChannel<SystemChannel>();
  auto streamSettings = communication->findChannel<StreamSettingsChannel>();
  if (!hostCommands || !state || !system || !streamSettings) {
    logger().debug(kComponent, "The transport type is not told: the session's channels are gone");
    return;
  }
  hostCommands->streamStarted(failoverReason(reason));
  // The host bandwidth is first published 20 s after the stream (re)started.
  state->markStreamStarted();
  if (std::holds_alternative<TransportChangeReason::TransportInitialization>(reason.value))
    system->sendSystemInformation();
  streamSettings->sendWebrtcEligible(model().type);
}

void TransportController::handle(const TransportEffect& effect) {
  std::visit(
      [this](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, E::ChangeTransportType>) {
          if (item.type == model().type || item.type == Type::notinited)
            return;
          dispatchEventSync(F{F::DidChangeTransportType{item.type, item.reason}});
        } else if constexpr (std::is_same_v<T, E::UpdateSocketReconnectToken>) {
          if (auto socket = this->socket())
            socket->setReconnectToken(item.token);
        } else if constexpr (std::is_same_v<T, E::LogError>) {
          logger().error(kComponent, failureText(item.failure));
        } else if constexpr (std::is_same_v<T, E::NotifyTransportType>) {
          notifyTransportType(item.reason);
        } else if constexpr (std::is_same_v<T, E::NotifyProxyInfo>) {
          // The proxy's state can change after the end of the session dropped the channels.
          auto communication = this->communication();
          if (auto system = communication ? communication->findChannel<SystemChannel>() : nullptr)
            system->setProxyInfo(item.text);
          else if (communication)
            logger().debug(kComponent, "The proxy information is not sent: the session's channels are gone");
        } else if constexpr (std::is_same_v<T, E::ReportStatus>) {
          logBrief(kComponent, BrieflogEvent(item.event));
        } else if constexpr (std::is_same_v<T, E::ConnectSocket>) {
          if (auto socket = this->socket())
            socket->start();
        } else if constexpr (std::is_same_v<T, E::DisconnectSocket>) {
          if (auto socket = this->socket())
            socket->disconnectSocket();
        } else if constexpr (std::is_same_v<T, E::ConnectWebrtc>) {
          connectWebrtc();
        } else if constexpr (std::is_same_v<T, E::DisconnectWebrtc>) {
          if (auto media = this->media())
            media->stop();
        } else if constexpr (std::is_same_v<T, E::SubscribeChannels>) {
          if (auto communication = this->communication())
            communication->subscribeChannels();
        } else if constexpr (std::is_same_v<T, E::HandleWebrtcStateChange>) {
          handleWebrtcStateChange();
        } else if constexpr (std::is_same_v<T, E::ReconnectSocket>) {
          // The engine connects again and so takes the new proxy; the session is joined again.
          if (auto socket = this->socket())
            socket->reconnectEngine();
          if (auto media = this->media())
            media->stop();
        } else if constexpr (std::is_same_v<T, E::ResolveProxy>) {
          if (options_.proxyManager)
            options_.proxyManager->resolveProxy(true, [] {});
        } else if constexpr (std::is_same_v<T, E::ShowProxyAlert>) {
          const auto proxy = model().proxy;
          const std::string message =
              proxy ? proxy->host + ":" + std::to_string(proxy->port) : std::string(":0");
          if (auto dispatch = eventDispatch()) {
            dispatch->send(NotificationsExternalEvent{NotificationsExternalEvent::RequestProxyUserPassword{
                message, [](bool, const std::string&, const std::string&) {}}});
          }
        } else if constexpr (std::is_same_v<T, E::SwitchToTiles>) {
          if (auto media = this->media())
            media->setStreamingMode(MediaStreamingMode::tiles);
        } else if constexpr (std::is_same_v<T, E::SwitchToWebRTC>) {
          if (auto media = this->media())
            media->setStreamingMode(MediaStreamingMode::webrtc);
        }
      },
      effect.value);
}

}  // namespace orvanta
