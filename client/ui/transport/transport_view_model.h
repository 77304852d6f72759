#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/framework/observe/published.h"
#include "client/framework/qt/view_model.h"
#include "client/transport/events/transport_events.h"
#include "client/transport/events/transport_model.h"
#include "client/ui/transport/transport_view_state.h"

namespace orvanta {

// The transport loop as the status views see it: each model becomes the flags and texts of
// TransportViewState, every value published on its own (each view follows only what it shows). Each view
// holds its own instance. Main thread.
class TransportViewModel final : public ViewModelWithEvents<TransportUserEvent, TransportModel> {
  Q_OBJECT

 public:
  using StreamingTransportType = TransportModel::StreamingTransportType;

  explicit TransportViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  bool serverReconnecting() const { return serverReconnecting_.get(); }
  Publisher<bool> serverReconnectingPublisher() const { return serverReconnecting_.publisher(); }
  bool webrtcReconnecting() const { return webrtcReconnecting_.get(); }
  Publisher<bool> webrtcReconnectingPublisher() const { return webrtcReconnecting_.publisher(); }
  bool reconnecting() const { return reconnecting_.get(); }
  Publisher<bool> reconnectingPublisher() const { return reconnecting_.publisher(); }
  bool socketConnected() const { return socketConnected_.get(); }
  Publisher<bool> socketConnectedPublisher() const { return socketConnected_.publisher(); }
  bool webrtcConnected() const { return webrtcConnected_.get(); }
  Publisher<bool> webrtcConnectedPublisher() const { return webrtcConnected_.publisher(); }
  std::string socketString() const { return socketString_.get(); }
  Publisher<std::string> socketStringPublisher() const { return socketString_.publisher(); }
  std::string webrtcString() const { return webrtcString_.get(); }
  Publisher<std::string> webrtcStringPublisher() const { return webrtcString_.publisher(); }
  std::string webrtcStats() const { return webrtcStats_.get(); }
  Publisher<std::string> webrtcStatsPublisher() const { return webrtcStats_.publisher(); }
  std::string socketStats() const { return socketStats_.get(); }
  Publisher<std::string> socketStatsPublisher() const { return socketStats_.publisher(); }
  StreamingTransportType transportType() const { return transportType_.get(); }
  Publisher<StreamingTransportType> transportTypePublisher() const { return transportType_.publisher(); }
  std::optional<TransportModel::Proxy> proxy() const { return proxy_.get(); }
  Publisher<std::optional<TransportModel::Proxy>> proxyPublisher() const { return proxy_.publisher(); }

  // All values at once.
  TransportViewState state() const;

  // Shows `text` to the user as an information message (the proxy indicator's details).
  void showInformation(const std::string& text);

 Q_SIGNALS:
  // After every update, whether or not a value changed.
  void stateChanged();

 protected:
  void update(const TransportModel& model) override;

 private:
  // Built after the base has subscribed; safe, since models reach `update` only as later main-thread tasks.
  Published<bool> serverReconnecting_{false};
  Published<bool> webrtcReconnecting_{false};
  Published<bool> reconnecting_{false};
  Published<bool> socketConnected_{false};
  Published<bool> webrtcConnected_{false};
  Published<std::string> socketString_{std::string()};
  Published<std::string> webrtcString_{std::string()};
  Published<std::string> webrtcStats_{std::string()};
  Published<std::string> socketStats_{std::string()};
  Published<StreamingTransportType> transportType_{StreamingTransportType::notinited};
  Published<std::optional<TransportModel::Proxy>> proxy_{std::nullopt};
};

}  // namespace orvanta
