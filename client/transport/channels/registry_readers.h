#pragma once

#include <memory>
#include <optional>

#include "client/framework/services/data_model_service.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/services.h"

// What the channels read of the registry they were created with. Each reader gives nothing once the registry
// (or the slot) is gone, so a channel called during shutdown skips its work instead of stopping the program.
namespace orvanta::channel_registry {

inline std::shared_ptr<Services> servicesOf(const std::weak_ptr<ServiceProvider>& provider) {
  auto held = provider.lock();
  return held ? held->services() : nullptr;
}

// The current value of a loop's model, nothing when no running loop provides it.
template <DataModelValueType M>
std::optional<M> model(const std::weak_ptr<ServiceProvider>& provider) {
  auto services = servicesOf(provider);
  auto models = services ? services->dataModel() : nullptr;
  return models ? models->model<M>() : std::nullopt;
}

}  // namespace orvanta::channel_registry
