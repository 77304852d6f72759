#pragma once

#include <optional>
#include <string>
#include <variant>

#include "client/framework/loop/event.h"
#include "client/framework/models/brieflog_event.h"
#include "client/media/media_types.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

// Why the stream's transport changes.
struct TransportChangeReason {
  struct FatalError {
    MediaServiceFailure failure;
    bool operator==(const FatalError&) const = default;
  };
  struct TransportInitialization {
    bool operator==(const TransportInitialization&) const = default;
  };
  struct ServerRequest {
    bool operator==(const ServerRequest&) const = default;
  };
  std::variant<FatalError, TransportInitialization, ServerRequest> value;
  bool operator==(const TransportChangeReason&) const = default;
};

struct TransportUserEvent {
  struct ShowProxyAlert {};
  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<ShowProxyAlert> value;
};

// Events of the transport loop that other parts of the client send.
struct TransportExternalEvent {
  using Type = TransportModel::StreamingTransportType;

  struct NetworkChanged {};
  struct Stop {};
  struct ReceivedReconnectToken {
    std::string token;
  };
  struct ChangeTransportType {
    Type type = Type::notinited;
    TransportChangeReason reason;
  };
  struct SocketStateChanged {
    platform::socketio::SocketIoStatus state = platform::socketio::SocketIoStatus::notConnected;
    // The socket service's status description at the change.
    std::string socketStats;
  };
  struct WebrtcStateChanged {
    MediaConnectionState state = MediaConnectionState::newState;
  };
  struct WebrtcFailedWithUnrecoverableError {
    MediaServiceFailure failure;
  };
  struct Start {};

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<NetworkChanged,
               Stop,
               ReceivedReconnectToken,
               ChangeTransportType,
               SocketStateChanged,
               WebrtcStateChanged,
               WebrtcFailedWithUnrecoverableError,
               Start>
      value;
};

struct TransportEffectsFeedbackEvent {
  using Type = TransportModel::StreamingTransportType;
  struct DidChangeTransportType {
    Type newType = Type::notinited;
    TransportChangeReason reason;
  };
  struct DidChangeProxyState {
    std::optional<TransportModel::Proxy> proxy;
  };
  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<DidChangeTransportType, DidChangeProxyState> value;
};

struct TransportEffect {
  using Type = TransportModel::StreamingTransportType;
  struct ChangeTransportType {
    Type type = Type::notinited;
    TransportChangeReason reason;
    bool operator==(const ChangeTransportType&) const = default;
  };
  struct UpdateSocketReconnectToken {
    std::string token;
    bool operator==(const UpdateSocketReconnectToken&) const = default;
  };
  struct LogError {
    MediaServiceFailure failure;
    bool operator==(const LogError&) const = default;
  };
  struct NotifyTransportType {
    TransportChangeReason reason;
    bool operator==(const NotifyTransportType&) const = default;
  };
  struct NotifyProxyInfo {
    std::string text;
    bool operator==(const NotifyProxyInfo&) const = default;
  };
  struct ReportStatus {
    BrieflogEvent::Kind event;
    bool operator==(const ReportStatus&) const = default;
  };
#define ORVANTA_TRANSPORT_PLAIN_EFFECT(Name)      \
  struct Name {                                   \
    bool operator==(const Name&) const = default; \
  }
  ORVANTA_TRANSPORT_PLAIN_EFFECT(ConnectSocket);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(DisconnectSocket);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(ConnectWebrtc);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(DisconnectWebrtc);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(SubscribeChannels);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(HandleWebrtcStateChange);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(ReconnectSocket);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(ResolveProxy);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(ShowProxyAlert);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(SwitchToTiles);
  ORVANTA_TRANSPORT_PLAIN_EFFECT(SwitchToWebRTC);
#undef ORVANTA_TRANSPORT_PLAIN_EFFECT

  std::variant<ChangeTransportType,
               UpdateSocketReconnectToken,
               LogError,
               NotifyTransportType,
               NotifyProxyInfo,
               ReportStatus,
               ConnectSocket,
               DisconnectSocket,
               ConnectWebrtc,
               DisconnectWebrtc,
               SubscribeChannels,
               HandleWebrtcStateChange,
               ReconnectSocket,
               ResolveProxy,
               ShowProxyAlert,
               SwitchToTiles,
               SwitchToWebRTC>
      value;
  bool operator==(const TransportEffect&) const = default;
};

}  // namespace orvanta
