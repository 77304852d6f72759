#pragma once

#include "client/framework/services/data_model_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Forwards every model read to the controller service's data-provider handle, found through the registry's
// controller slot. Safe from any thread; the only lock taken is that slot's.
class TheDataModelService final : public ServiceBase, public DataModelService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index modelType,
                                             DataProviderService::Request request) override;
};

}  // namespace orvanta
