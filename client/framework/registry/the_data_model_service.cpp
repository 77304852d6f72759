#include "client/framework/registry/the_data_model_service.h"

#include "client/framework/services/controller_service.h"
#include "client/framework/services/services.h"

namespace orvanta {

std::optional<AnyDataProvider> TheDataModelService::providerFor(std::type_index modelType,
                                                                DataProviderService::Request request) {
  auto registry = services();
  auto controllerService = registry ? registry->controller() : nullptr;
  if (!controllerService) {
    return std::nullopt;
  }
  return controllerService->dataProvider()->providerFor(modelType, request);
}

}  // namespace orvanta
