#include "client/ui/transport/transport_view_state.h"

namespace orvanta {

TransportViewState TransportViewState::from(const TransportModel& model) {
  using Socket = platform::socketio::SocketIoStatus;
  TransportViewState state;
  state.serverReconnecting =
      model.socketState == Socket::disconnected || model.socketState == Socket::connecting;
  state.webrtcReconnecting = model.webrtcState != MediaConnectionState::newState &&
                             model.webrtcState != MediaConnectionState::connected;
  state.reconnecting =
      state.serverReconnecting ||
      (model.type == TransportModel::StreamingTransportType::webrtc && state.webrtcReconnecting);
  state.socketConnected = model.socketState == Socket::connected;
  state.webrtcConnected = model.webrtcState == MediaConnectionState::connected;
  state.socketString = TransportModel::socketStateName(model.socketState);
  state.webrtcString = TransportModel::webrtcStateName(model.webrtcState);
  state.webrtcStats = model.webrtcStats;
  state.socketStats = model.socketStats;
  state.transportType = model.type;
  state.proxy = model.proxy;
  return state;
}

}  // namespace orvanta
