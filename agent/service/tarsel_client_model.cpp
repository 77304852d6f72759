#include "agent/service/tarsel_client_model.h"

#include "client/logging/logging.h"

namespace tarsel {

std::optional<TarselSocketHandshakeErrorCode> handshakeErrorCode(int64_t raw) {
  switch (raw) {
    case 400:
      return TarselSocketHandshakeErrorCode::badRequest;
    case 401:
      return TarselSocketHandshakeErrorCode::authorizationFailed;
    case 409:
      return TarselSocketHandshakeErrorCode::conflict;
    default:
      return std::nullopt;
  }
}

std::string_view rawValue(TarselSocketDisconnectReason reason) {
  using R = TarselSocketDisconnectReason;
  switch (reason) {
    case R::unknown:
      return "Socket disconect reason unknown.";
    case R::terminated:
      return "Socket intentionally terminated by server";
    case R::normal:
      return "Normal socket disconnection.";
    case R::serverError:
      return "Socket disconnected due to server error.";
    case R::serverConnectionError:
      return "Socket disconnected due to server connection error.";
    case R::networkError:
      return "Socket disconnected due to bad network connection.";
    case R::keepAliveError:
      return "Socket received bad keep alive response code.";
    case R::startedOnOtherDevice:
      return "Socket disconnected due to stream already started on another device.";
  }
  return "Socket disconect reason unknown.";
}

std::string_view caseName(TarselSocketDisconnectReason reason) {
  using R = TarselSocketDisconnectReason;
  switch (reason) {
    case R::unknown:
      return "unknown";
    case R::terminated:
      return "terminated";
    case R::normal:
      return "normal";
    case R::serverError:
      return "serverError";
    case R::serverConnectionError:
      return "serverConnectionError";
    case R::networkError:
      return "networkError";
    case R::keepAliveError:
      return "keepAliveError";
    case R::startedOnOtherDevice:
      return "startedOnOtherDevice";
  }
  return "unknown";
}

std::string_view rawValue(SessionPromptPolicy policy) {
  switch (policy) {
    case SessionPromptPolicy::alwaysPrompt:
      return "always-prompt";
    case SessionPromptPolicy::autoPrompt:
      return "auto-prompt";
    case SessionPromptPolicy::neverPrompt:
      return "never-prompt";
  }
  return "never-prompt";
}

std::optional<SessionPromptPolicy> sessionPromptPolicy(std::string_view raw) {
  for (auto policy :
       {SessionPromptPolicy::alwaysPrompt, SessionPromptPolicy::autoPrompt, SessionPromptPolicy::neverPrompt})
    if (raw == rawValue(policy))
      return policy;
  return std::nullopt;
}

std::optional<SupportAppState> SupportAppState::decode(const orvanta::InterProcessPayload& payload) {
  SupportAppState state;
  const auto required = [&payload](const char* key, bool& out) {
    auto found = payload.find(key);
    if (found == payload.end() || !std::holds_alternative<bool>(found->second))
      return false;
    out = std::get<bool>(found->second);
    return true;
  };
  if (!required("notstarted", state.notstarted) || !required("streaming", state.streaming) ||
      !required("paused", state.paused) || !required("initiating", state.initiating) ||
      !required("failedtostart", state.failedToStart) ||
      !required("failedtoinititate", state.failedToInitiate) || !required("stopped", state.stopped))
    return std::nullopt;
  if (auto consent = payload.find("awaitsConsent");
      consent != payload.end() && std::holds_alternative<bool>(consent->second))
    state.awaitsConsent = std::get<bool>(consent->second);
  if (auto code = payload.find("sessioncode");
      code != payload.end() && std::holds_alternative<std::string>(code->second))
    state.supportSessionCode = std::get<std::string>(code->second);
  return state;
}

std::optional<SupportAppState> SupportAppState::fromMessage(const orvanta::InterProcessPayload& payload) {
  auto state = decode(payload);
  if (!state)
    orvanta::Logging::shared().logger().warning(
        "TarselClient Controller", "Dropped a sessionStateResponse without its required Boolean keys: " +
                                       orvanta::describeInterProcessPayload(payload));
  return state;
}

std::string SupportAppState::description() const {
  std::string text;
  if (supportSessionCode)
    text += "Sessioon " + *supportSessionCode + ". ";
  if (notstarted)
    text += "Not started. ";
  if (!streaming)
    text += "Not streaming. ";
  if (paused)
    text += "Paused. ";
  if (initiating)
    text += "Still initiating. ";
  if (failedToStart)
    text += "Failed to start. ";
  if (failedToInitiate)
    text += "Failed to inititate. ";
  if (stopped)
    text += "Stopped. ";
  return text;
}

std::string TarselClientModel::TarselClientState::description() const {
  struct Visitor {
    std::string operator()(const Initial&) const { return "initial"; }
    std::string operator()(const Connecting&) const { return "connecting"; }
    std::string operator()(const DoingHandshake&) const { return "doingHandshake"; }
    std::string operator()(const Connected&) const { return "connected"; }
    std::string operator()(const HandshakeFailed& failed) const {
      return "handshakeFailed " + failed.reason.name;
    }
  };
  return std::visit(Visitor{}, value);
}

bool isActive(TarselClientModel::SupportAppStatus status) {
  using S = TarselClientModel::SupportAppStatus;
  return status == S::awaitsConsent || status == S::running || status == S::stalled || status == S::streaming;
}

std::string_view description(TarselClientModel::SupportAppStatus status) {
  using S = TarselClientModel::SupportAppStatus;
  switch (status) {
    case S::unknown:
      return "unknown";
    case S::notrunning:
      return "notrunning";
    case S::sessionEnded:
      return "sessionEnded";
    case S::awaitsConsent:
      return "awaitsConsent";
    case S::running:
      return "running";
    case S::stalled:
      return "stalled";
    case S::streaming:
      return "streaming";
  }
  return "unknown";
}

}  // namespace tarsel
