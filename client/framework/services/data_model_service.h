#pragma once

#include <optional>
#include <typeindex>

#include "client/framework/models/application_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/models/state_model.h"
#include "client/framework/observe/any_data_provider.h"
#include "client/framework/observe/data_model_value_type.h"
#include "client/framework/observe/publisher.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/service_base.h"

// How loops, services and views read another loop's model without knowing that loop:
//
//   std::shared_ptr<DataModelService> models = services->dataModel();
//   std::optional<StreamingModel> now = models->model<StreamingModel>();
//   std::optional<Publisher<StreamingModel>> changes = models->modelPublisher<StreamingModel>();
//
// Both are empty when no running controller provides the model (before the controllers are set up, after they
// are disposed, or for a model no loop owns). Values are copies of what the owning loop last stored;
// publishers deliver the current value on subscription and then every change, on the owning loop's thread.
namespace orvanta {

class DataModelService : public virtual Service {
 public:
  template <DataModelValueType M>
  std::optional<M> model() {
    if (auto provider = providerFor(typeid(M), DataProviderService::Request::data)) {
      return provider->template getData<M>();
    }
    return std::nullopt;
  }

  template <DataModelValueType M>
  std::optional<Publisher<M>> modelPublisher() {
    if (auto provider = providerFor(typeid(M), DataProviderService::Request::publisher)) {
      return provider->template getPublisher<M>();
    }
    return std::nullopt;
  }

  // Readers of the framework's own models.
  std::optional<ApplicationModel> applicationModel() { return model<ApplicationModel>(); }
  std::optional<StateModel> stateModel() { return model<StateModel>(); }
  std::optional<Publisher<StateModel>> stateModelPublisher() { return modelPublisher<StateModel>(); }
  std::optional<SessionModel> sessionModel() { return model<SessionModel>(); }
  std::optional<Publisher<SessionModel>> sessionModelPublisher() { return modelPublisher<SessionModel>(); }

  // The type-erased entry behind the readers.
  virtual std::optional<AnyDataProvider> providerFor(std::type_index modelType,
                                                     DataProviderService::Request request) = 0;
};

}  // namespace orvanta
