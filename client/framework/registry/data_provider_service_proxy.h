#pragma once

#include <memory>

#include "client/framework/services/data_provider_service.h"

namespace orvanta {

// The model-reading handle given to the data-model service and view models. It refers to the controller
// service weakly; once the service is gone each read logs an error under "Controller Service" and returns
// nothing.
class DataProviderServiceProxy final : public DataProviderService {
 public:
  explicit DataProviderServiceProxy(std::weak_ptr<DataProviderService> target) : target_(std::move(target)) {}

  std::shared_ptr<DataProviderService> target() const { return target_.lock(); }

  std::optional<AnyDataProvider> providerFor(std::type_index modelType, Request request) override;

 private:
  const std::weak_ptr<DataProviderService> target_;
};

}  // namespace orvanta
