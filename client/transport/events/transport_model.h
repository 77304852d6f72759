#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/raw_values.h"
#include "platform/socketio/socket_io_connection.h"

namespace orvanta {

// The transport loop's model (the loop adds its other fields; the channels read these two).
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

  StreamingTransportType type = StreamingTransportType::notinited;
  platform::socketio::SocketIoStatus socketState = platform::socketio::SocketIoStatus::notConnected;

  bool operator==(const TransportModel&) const = default;

  std::string stateDescription() const { return "TransportModel"; }
};

}  // namespace orvanta
