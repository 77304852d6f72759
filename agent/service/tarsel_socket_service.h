#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/service/tarsel_client_model.h"
#include "platform/socketio/socket_io_connection.h"

namespace tarsel {

using Json = platform::socketio::Json;

// The actions the agent understands in a received "client" message.
enum class TarselSocketAction {
  handshakeResponse,
  initializeSession,
  requestPubkey,
  setField,
  keepaliveResponse,
  connectionCheck,
  sendWake
};
std::string_view rawValue(TarselSocketAction action);
std::optional<TarselSocketAction> tarselSocketAction(std::string_view raw);

// The statuses of "attended-consent".
enum class AttendedConsentStatus {
  userNotPresent,
  userAcceptedConsent,
  userDeniedConsent,
  userConsentTimeout
};
std::string_view rawValue(AttendedConsentStatus status);

// Receives the actions of "client" messages, on the socket handler queue.
class TarselSocketEventDelegate {
 public:
  virtual ~TarselSocketEventDelegate() = default;
  virtual void handleSocketAction(TarselSocketAction action, const Json& payload) = 0;
};

// Receives the connection's status changes and forced ends of a session, on the socket handler queue.
class TarselSocketServiceDelegate {
 public:
  virtual ~TarselSocketServiceDelegate() = default;
  virtual void socketStatusChanged(platform::socketio::SocketIoStatus status) = 0;
  virtual void socketForceEndSession(TarselSocketDisconnectReason reason) = 0;
};

// The agent's socket connection as the agent loop holds it. Every operation may be called from any thread
// and returns at once: sends are handed to the socket handler queue and dropped when no connection was ever
// built.
class TarselSocketService {
 public:
  virtual ~TarselSocketService() = default;

  virtual void setEventDelegate(std::weak_ptr<TarselSocketEventDelegate> delegate) = 0;
  virtual void setDelegate(std::weak_ptr<TarselSocketServiceDelegate> delegate) = 0;
  // A first connection attempt that stays connecting this many seconds is rebuilt; none: never.
  virtual void setResetWhenConnectingIndefinitely(std::optional<int> seconds) = 0;

  // (Re)builds the connection and connects.
  virtual void start() = 0;
  // Opens the transport of the existing connection again (wake, unlock); false without a connection.
  virtual bool reopenTransport() = 0;
  // The current connection's status; none without a connection.
  virtual std::optional<platform::socketio::SocketIoStatus> socketStatus() const = 0;

  virtual void emitHandshake(const std::string& deviceSignature) = 0;
  virtual void emitKeepAlive() = 0;
  virtual void emitChallengeSetPubkey(const std::string& publicKey, const std::string& apConnectionId) = 0;
  virtual void emitAuthValidation(const Json& request, int code) = 0;
  virtual void emitAttendedConsent(AttendedConsentStatus status) = 0;
  virtual void emitConnectionCheckResponse(const Json& request) = 0;

  // The actions the service serves itself.
  virtual void handleSetField(const Json& payload) = 0;
  virtual void sendWake(const Json& payload) = 0;
};

}  // namespace tarsel
