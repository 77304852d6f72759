#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/raw_values.h"
#include "client/media/media_types.h"
#include "platform/socketio/socket_io_connection.h"

namespace orvanta {

// The transport loop's state: which transport carries the stream, the socket's and WebRTC's states, the
// active proxy, two status texts and the last unrecoverable media failure.
struct TransportModel {
  static constexpr std::string_view typeName = "TransportModel";

  // How the screen stream travels. Raw values "webRTC", "tiles", "notinited".
  enum class StreamingTransportType { webrtc, socket, notinited };
  static constexpr std::array<std::string_view, 3> kStreamingTransportTypeRawValues = {"webRTC", "tiles",
                                                                                       "notinited"};
  static constexpr std::string_view rawValue(StreamingTransportType type) {
    return rawValueIn(kStreamingTransportTypeRawValues, type);
  }
  static constexpr std::optional<StreamingTransportType> streamingTransportTypeFromRaw(std::string_view raw) {
    return caseFromRawValue<StreamingTransportType>(kStreamingTransportTypeRawValues, raw);
  }

  // The active proxy as the loop shows it.
  struct Proxy {
    std::string type;
    std::string host;
    uint32_t port = 0;
    bool operator==(const Proxy&) const = default;
  };

  StreamingTransportType type = StreamingTransportType::notinited;
  platform::socketio::SocketIoStatus socketState = platform::socketio::SocketIoStatus::notConnected;
  MediaConnectionState webrtcState = MediaConnectionState::newState;
  std::optional<Proxy> proxy;
  std::string socketStats;
  std::string webrtcStats;
  std::optional<MediaServiceFailure> fatalError;

  bool operator==(const TransportModel&) const = default;

  // "socketState: connected. webrtcState: new. proxy: nil"
  std::string stateDescription() const { return description(); }
  std::string description() const {
    std::string text = "socketState: " + socketStateName(socketState) +
                       ". webrtcState: " + webrtcStateName(webrtcState) + ". proxy: ";
    if (proxy)
      text += "Proxy(type: " + proxy->type + ", host: " + proxy->host +
              ", port: " + std::to_string(proxy->port) + ")";
    else
      text += "nil";
    return text;
  }

  // The names the status views show.
  static std::string socketStateName(platform::socketio::SocketIoStatus state) {
    using S = platform::socketio::SocketIoStatus;
    switch (state) {
      case S::notConnected:
        return "not connected";
      case S::disconnected:
        return "disconnected";
      case S::connecting:
        return "connecting";
      case S::connected:
        return "connected";
    }
    return "not connected";
  }
  static std::string webrtcStateName(MediaConnectionState state) {
    switch (state) {
      case MediaConnectionState::newState:
        return "new";
      case MediaConnectionState::connecting:
        return "connecting";
      case MediaConnectionState::connected:
        return "connected";
      case MediaConnectionState::disconnected:
        return "disconnected";
      case MediaConnectionState::failed:
        return "failed";
      case MediaConnectionState::closed:
        return "closed";
      case MediaConnectionState::timedOut:
        return "timed out";
    }
    return "new";
  }
};

}  // namespace orvanta
