#include "client/ui/transport/transport_view_model.h"

#include <utility>

#include "client/notifications/notifications_events.h"

namespace orvanta {

TransportViewModel::TransportViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

TransportViewState TransportViewModel::state() const {
  TransportViewState state;
  state.serverReconnecting = serverReconnecting();
  state.webrtcReconnecting = webrtcReconnecting();
  state.reconnecting = reconnecting();
  state.socketConnected = socketConnected();
  state.webrtcConnected = webrtcConnected();
  state.socketString = socketString();
  state.webrtcString = webrtcString();
  state.webrtcStats = webrtcStats();
  state.socketStats = socketStats();
  state.transportType = transportType();
  state.proxy = proxy();
  return state;
}

void TransportViewModel::update(const TransportModel& model) {
  setDataModel(model);
  const auto next = TransportViewState::from(model);
  serverReconnecting_.set(next.serverReconnecting);
  webrtcReconnecting_.set(next.webrtcReconnecting);
  reconnecting_.set(next.reconnecting);
  socketConnected_.set(next.socketConnected);
  webrtcConnected_.set(next.webrtcConnected);
  socketString_.set(next.socketString);
  webrtcString_.set(next.webrtcString);
  webrtcStats_.set(next.webrtcStats);
  socketStats_.set(next.socketStats);
  transportType_.set(next.transportType);
  proxy_.set(next.proxy);
  Q_EMIT stateChanged();
}

void TransportViewModel::showInformation(const std::string& text) {
  if (auto dispatch = eventDispatchService()) {
    dispatch->send(NotificationsExternalEvent{
        NotificationsExternalEvent::Confirm{text, AppNotification::NotificationType::information, [] {}}});
  }
}

}  // namespace orvanta
