#include "client/app/metrics_model_readers.h"

#include "client/control/events/client_model.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/services.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/events/transport_model.h"

namespace orvanta {

namespace {

template <typename Model>
std::optional<Model> current(const std::weak_ptr<Services>& services) {
  auto registry = services.lock();
  auto dataModel = registry ? registry->dataModel() : nullptr;
  return dataModel ? dataModel->model<Model>() : std::nullopt;
}

}  // namespace

MetricsController::ModelReaders programMetricsReaders(std::weak_ptr<Services> services) {
  auto readers = MetricsController::registryReaders(services);
  readers.confirmConsent = [services] {
    auto client = current<ClientModel>(services);
    return client && client->confirmConsent;
  };
  readers.hasRecordingPermissions = [services] {
    auto streaming = current<StreamingModel>(services);
    return streaming && streaming->hasRecordingPermissions;
  };
  readers.streamType = [services] {
    using Type = TransportModel::StreamingTransportType;
    auto transport = current<TransportModel>(services);
    switch (transport ? transport->type : Type::notinited) {
      case Type::webrtc:
        return metrics::StreamType::webrtc;
      case Type::socket:
        return metrics::StreamType::socket;
      case Type::notinited:
        break;
    }
    return metrics::StreamType::notinited;
  };
  return readers;
}

}  // namespace orvanta
