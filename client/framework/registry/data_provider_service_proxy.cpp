#include "client/framework/registry/data_provider_service_proxy.h"

#include "client/logging/logging.h"

namespace orvanta {

std::optional<AnyDataProvider> DataProviderServiceProxy::providerFor(std::type_index modelType,
                                                                     Request request) {
  if (auto target = target_.lock()) {
    return target->providerFor(modelType, request);
  }
  Logging::shared().logger().error(
      "Controller Service",
      request == Request::data
          ? "DataProviderServiceProxy: weak reference to DataProviderService is nil, cannot getData"
          : "DataProviderServiceProxy: weak reference to DataProviderService is nil, cannot getPublisher");
  return std::nullopt;
}

}  // namespace orvanta
