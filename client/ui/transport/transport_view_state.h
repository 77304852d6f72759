#pragma once

#include <optional>
#include <string>

#include "client/transport/events/transport_model.h"

namespace orvanta {

// What the status views show of one transport model: ready-made flags and texts.
struct TransportViewState {
  // The socket lost its connection and is getting it back.
  bool serverReconnecting = false;
  // WebRTC is neither fresh nor connected.
  bool webrtcReconnecting = false;
  // The stream is interrupted: the socket reconnects, or WebRTC does while it carries the stream.
  bool reconnecting = false;
  bool socketConnected = false;
  bool webrtcConnected = false;
  std::string socketString;
  std::string webrtcString;
  std::string webrtcStats;
  std::string socketStats;
  TransportModel::StreamingTransportType transportType = TransportModel::StreamingTransportType::notinited;
  std::optional<TransportModel::Proxy> proxy;

  bool operator==(const TransportViewState&) const = default;

  static TransportViewState from(const TransportModel& model);
};

}  // namespace orvanta
