#include "client/transport/loop/transport_reducer.h"

#include <string>
#include <utility>
#include <vector>

namespace orvanta {
namespace {

using U = TransportUserEvent;
using X = TransportExternalEvent;
using F = TransportEffectsFeedbackEvent;
using E = TransportEffect;
using Type = TransportModel::StreamingTransportType;
using SocketState = platform::socketio::SocketIoStatus;
using Status = BrieflogEvent::Kind;

// The effects of a transport that became `type`: bring it up, report it, tell the server.
void appendTransportChange(std::vector<E>& effects,
                           const TransportModel& model,
                           Type type,
                           const TransportChangeReason& reason) {
  switch (type) {
    case Type::socket:
      effects.push_back({E::SwitchToTiles{}});
      effects.push_back({E::ReportStatus{Status::switchedToTiles}});
      break;
    case Type::webrtc:
      if (model.webrtcState != MediaConnectionState::connected)
        effects.push_back({E::ConnectWebrtc{}});
      effects.push_back({E::SwitchToWebRTC{}});
      effects.push_back({E::ReportStatus{Status::switchedToWebRTC}});
      break;
    case Type::notinited:
      break;
  }
  effects.push_back({E::NotifyTransportType{reason}});
}

TransportUpdate reduceUser(const TransportModel&, const U&) {
  return TransportUpdate::effectsOnly({{E::ShowProxyAlert{}}});
}

TransportUpdate reduceExternal(const TransportModel& model, const X& event) {
  TransportModel next = model;
  std::vector<E> effects;
  if (const auto* change = std::get_if<X::ChangeTransportType>(&event.value)) {
    return TransportUpdate::effectsOnly({{E::ChangeTransportType{change->type, change->reason}}});
  }
  if (const auto* socket = std::get_if<X::SocketStateChanged>(&event.value)) {
    next.socketState = socket->state;
    next.socketStats = socket->socketStats;
    next.fatalError.reset();
    if (socket->state == SocketState::connected) {
      effects.push_back({E::SubscribeChannels{}});
      if (model.type == Type::socket) {
        effects.push_back({E::SwitchToTiles{}});
      } else if (model.type == Type::webrtc) {
        effects.push_back({E::ConnectWebrtc{}});
        effects.push_back({E::SwitchToWebRTC{}});
      }
      effects.push_back({E::ReportStatus{Status::connectedToServer}});
    } else if (socket->state == SocketState::disconnected) {
      effects.push_back({E::ReportStatus{Status::disconnectedFromServer}});
    }
    return TransportUpdate::next(std::move(next), std::move(effects));
  }
  if (const auto* webrtc = std::get_if<X::WebrtcStateChanged>(&event.value)) {
    next.webrtcState = webrtc->state;
    next.webrtcStats.clear();
    next.fatalError.reset();
    return TransportUpdate::next(std::move(next), {{E::HandleWebrtcStateChange{}}});
  }
  if (const auto* token = std::get_if<X::ReceivedReconnectToken>(&event.value)) {
    return TransportUpdate::effectsOnly({{E::UpdateSocketReconnectToken{token->token}}});
  }
  if (const auto* failed = std::get_if<X::WebrtcFailedWithUnrecoverableError>(&event.value)) {
    next.fatalError = failed->failure;
    effects.push_back({E::LogError{failed->failure}});
    if (model.type != Type::socket) {
      next.type = Type::socket;
      appendTransportChange(effects, next, Type::socket,
                            {TransportChangeReason::FatalError{failed->failure}});
    }
    effects.push_back({E::DisconnectSocket{}});
    effects.push_back({E::DisconnectWebrtc{}});
    return TransportUpdate::next(std::move(next), std::move(effects));
  }
  if (std::holds_alternative<X::Start>(event.value)) {
    next.webrtcState = MediaConnectionState::newState;
    next.webrtcStats.clear();
    next.fatalError.reset();
    return TransportUpdate::next(std::move(next), {{E::ConnectSocket{}}});
  }
  if (std::holds_alternative<X::Stop>(event.value)) {
    return TransportUpdate::next(TransportModel{}, {{E::DisconnectSocket{}}, {E::DisconnectWebrtc{}}});
  }
  // NetworkChanged
  return TransportUpdate::effectsOnly({{E::ResolveProxy{}}});
}

TransportUpdate reduceFeedback(const TransportModel& model, const F& event) {
  TransportModel next = model;
  std::vector<E> effects;
  if (const auto* change = std::get_if<F::DidChangeTransportType>(&event.value)) {
    next.type = change->newType;
    next.fatalError.reset();
    appendTransportChange(effects, next, change->newType, change->reason);
    return TransportUpdate::next(std::move(next), std::move(effects));
  }
  const auto& proxy = std::get<F::DidChangeProxyState>(event.value).proxy;
  next.proxy = proxy;
  next.fatalError.reset();
  std::string text = proxy ? proxy->host + ":" + std::to_string(proxy->port) : std::string();
  return TransportUpdate::next(std::move(next),
                               {{E::NotifyProxyInfo{std::move(text)}}, {E::ReconnectSocket{}}});
}

}  // namespace

TransportUpdate reduceTransport(const TransportModel& model, const TransportLoopEvent& event) {
  switch (event.value.index()) {
    case 0:
      return reduceUser(model, std::get<0>(event.value));
    case 1:
      return reduceFeedback(model, std::get<1>(event.value));
    case 2:
      return reduceExternal(model, std::get<2>(event.value));
  }
  return {};
}

WebrtcStateDecision decideWebrtcStateChange(const TransportModel& model, int attempts, int maxAttempts) {
  using Action = WebrtcStateDecision::Action;
  if (model.type != Type::webrtc)
    return {Action::none, attempts};
  if (model.webrtcState == MediaConnectionState::failed ||
      model.webrtcState == MediaConnectionState::timedOut) {
    if (attempts < maxAttempts)
      return {Action::restart, attempts + 1};
    return {Action::fallBackToTiles, 0};
  }
  if (model.webrtcState == MediaConnectionState::connected)
    return {Action::none, 0};
  return {Action::none, attempts};
}

std::optional<std::string> failoverReasonText(const TransportChangeReason& reason) {
  if (const auto* fatal = std::get_if<TransportChangeReason::FatalError>(&reason.value)) {
    return fatal->failure.kind == MediaServiceFailure::Kind::tooManyFailedConnectAttempts
               ? "native-webrtc-timeout"
               : "native-webrtc-failed";
  }
  if (std::holds_alternative<TransportChangeReason::ServerRequest>(reason.value))
    return "native-client-server-request";
  return std::nullopt;
}

}  // namespace orvanta
