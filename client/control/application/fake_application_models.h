#pragma once

#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

#include "client/control/events/client_model.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/any_data_provider.h"
#include "client/framework/observe/provides_data.h"
#include "client/framework/observe/published.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/service_base.h"

// For the tests of this folder: the session, client and application models as values the test sets. A model
// is provided only once the test set it (or asked for it with `provide`), so "no session model" can be shown.
namespace orvanta::test {

template <typename M>
class ModelSource final : public ProvidesData<M> {
 public:
  M data() const override { return model_.get(); }
  Publisher<M> dataPublisher() const override { return model_.publisher(); }
  void set(M model) {
    provided = true;
    model_.set(std::move(model));
  }
  bool provided = false;

 private:
  Published<M> model_;
};

class FakeApplicationModels final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<ModelSource<SessionModel>> session = std::make_shared<ModelSource<SessionModel>>();
  std::shared_ptr<ModelSource<ClientModel>> client = std::make_shared<ModelSource<ClientModel>>();
  std::shared_ptr<ModelSource<ApplicationModel>> application =
      std::make_shared<ModelSource<ApplicationModel>>();

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(SessionModel) && session->provided)
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(ClientModel) && client->provided)
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ClientModel>>(client));
    if (type == typeid(ApplicationModel) && application->provided)
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ApplicationModel>>(application));
    return std::nullopt;
  }
};

inline SessionModel sessionIn(SessionModel::SessionState state,
                              std::optional<std::string> sessionID = std::string("S-1"),
                              SessionWindowViewMode mode = SessionWindowViewMode::defaultViewMode) {
  SessionModel model;
  model.state = std::move(state);
  model.sessionID = std::move(sessionID);
  model.windowViewMode = mode;
  return model;
}

inline ClientModel clientIn(ClientModel::ClientState state, std::string pin = "123456789") {
  ClientModel model;
  model.state = std::move(state);
  model.sessionPin = std::move(pin);
  return model;
}

}  // namespace orvanta::test
