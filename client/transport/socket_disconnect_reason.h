#pragma once

#include <array>
#include <string_view>

namespace orvanta {

// Why the session connection failed or ended, as handed to the transport loop, which logs and shows the text.
enum class SocketDisconnectReason {
  unknown = 0,
  normal = 1,
  serverError = 2,
  roomUnavailable = 3,
  invalidCertificate = 4,
  deviceCertificateNotFound = 5,
  serverConnectionError = 6,
  lostConnection = 7,
  networkError = 8,
  invalidURL = 9,
  invalidNamespace = 10,
  startedOnOtherDevice = 11,
};

inline constexpr std::array<std::string_view, 12> kSocketDisconnectReasonTexts = {
    "Socket disconect reason unknown.",
    "Normal socket disconnection.",
    "Socket disconnected due to server error.",
    "Could not get data about the room. Either room is closed or very poor network connection...",
    "The certificate is either malformed or invalid.",
    "The device certificate was not properly installed.  A fitting certificate was not found on the device.",
    "Socket disconnected due to server connection error.",
    "Lost connection to server.",
    "Socket disconnected due to bad network connection.",
    "Socket url is invalid.",
    "Socket namespace (aka room id) is invalid",
    "Socket disconnected due to stream already started on another device.",
};

inline constexpr std::string_view socketDisconnectReasonText(SocketDisconnectReason reason) {
  return kSocketDisconnectReasonTexts[static_cast<std::size_t>(reason)];
}

}  // namespace orvanta
