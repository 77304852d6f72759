#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "agent/service/tarsel_socket_service.h"

// The messages of the agent's "client" event, built and read without any connection: each is one JSON object
// whose "action" names it, with "data" and, for answers, "response".
namespace tarsel {

// What the handshake tells the service about this machine.
struct TarselDeviceFacts {
  std::string osVersion;                    // the distribution's version ("12")
  std::string localIps;                     // interface addresses joined by ","
  std::optional<std::string> macAddress;    // of the main interface
  std::optional<std::string> deviceName;    // the host name
  std::string loginName;                    // the user running the agent
  std::optional<std::string> serialNumber;  // the board's serial number
  std::string clientVersion;                // "<version>.<build>"

  // Read from the running system.
  static TarselDeviceFacts current();
  // VERSION_ID of an os-release text, else VERSION, else empty.
  static std::string osVersionFrom(const std::string& osRelease);
};

// The stored values the messages report; each none when the configuration holds no text for it.
struct TarselStoredFields {
  std::optional<std::string> uuid;
  std::optional<std::string> groupKey;
  std::optional<std::string> authMode;
  std::optional<std::string> label;
  std::optional<std::string> tags;
  std::optional<std::string> enableLog;
  std::optional<std::string> uploadLog;
};

// A message as sent, and the copy written to the trace (the group key masked).
struct TarselOutgoingMessage {
  Json message;
  Json logged;
};

TarselOutgoingMessage buildHandshake(const TarselStoredFields& stored,
                                     const TarselDeviceFacts& device,
                                     std::optional<double> connectedAt,
                                     const std::string& deviceSignature);
Json buildKeepAlive(const TarselStoredFields& stored);
Json buildAuthValidation(const TarselStoredFields& stored,
                         const Json& request,
                         int code,
                         bool screenRecordingAllowed,
                         bool remoteControlAllowed);
Json buildAttendedConsent(const TarselStoredFields& stored, AttendedConsentStatus status);
Json buildConnectionCheckResponse(const TarselStoredFields& stored, const Json& request);
// `publicKey` is the Base64 of the PKCS #1 key in one line; it travels in a PEM block with the generic label.
Json buildChallengeSetPubkey(const TarselStoredFields& stored,
                             const std::string& publicKey,
                             const std::string& apConnectionId);

// A received "client" event, read.
struct ReceivedClientMessage {
  // The message's "action" when it is text, else "unknown".
  std::string actionName;
  std::optional<TarselSocketAction> action;
  // "response" for the two answers, "data" for every other action; none when missing or not an object.
  std::optional<Json> payload;
  // The whole message for the trace, without "authData" under "data"; sorted keys.
  std::string logText;
};
// None when the event's first item is no object (or there is none).
std::optional<ReceivedClientMessage> decodeClientMessage(const Json& items);

// The handshake answer's "code" when it is an integer.
std::optional<int64_t> integerCode(const Json& payload);
// Text under `key` of an object, else none.
std::optional<std::string> textField(const Json& object, const char* key);

// JSON with sorted keys, as the trace lines show messages.
std::string traceText(const Json& message);

}  // namespace tarsel
