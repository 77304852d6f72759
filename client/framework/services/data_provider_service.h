#pragma once

#include <optional>
#include <typeindex>
#include <typeinfo>

#include "client/framework/observe/any_data_provider.h"
#include "client/framework/observe/data_model_value_type.h"
#include "client/framework/observe/publisher.h"

// How anything outside a loop reads another loop's model by the model's type:
//
//   std::optional<StateModel> now = dataProvider->getData<StateModel>();
//   std::optional<Publisher<StateModel>> changes = dataProvider->getPublisher<StateModel>();
//
// Both are empty when no running controller provides that model type. Publishers deliver the current value on
// subscription and then every change, on the owning loop's thread.
namespace orvanta {

class DataProviderService {
 public:
  // What a caller wants from the provider it looks up (the proxy's error text names it).
  enum class Request { data, publisher };

  virtual ~DataProviderService() = default;

  template <DataModelValueType M>
  std::optional<M> getData() {
    if (auto provider = providerFor(typeid(M), Request::data)) {
      return provider->template getData<M>();
    }
    return std::nullopt;
  }

  template <DataModelValueType M>
  std::optional<Publisher<M>> getPublisher() {
    if (auto provider = providerFor(typeid(M), Request::publisher)) {
      return provider->template getPublisher<M>();
    }
    return std::nullopt;
  }

  // The type-erased entry behind both: the provider registered for exactly `modelType`, or none.
  virtual std::optional<AnyDataProvider> providerFor(std::type_index modelType, Request request) = 0;
};

}  // namespace orvanta
