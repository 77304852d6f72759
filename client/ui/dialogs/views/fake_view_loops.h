#pragma once

#include <any>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "client/control/events/client_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/service_base.h"
#include "client/media/events/remote_control_model.h"

namespace orvanta::test {

// The loops as the dialogs' views see them: models the test publishes and the user events the views send.
// Main thread only.
class FakeViewLoops final : public ServiceBase,
                            public ControllerService,
                            public DataModelService,
                            public DataProviderService,
                            public EventDispatchService,
                            public std::enable_shared_from_this<FakeViewLoops> {
 public:
  template <typename M>
  class Source final : public ProvidesData<M> {
   public:
    M data() const override { return model.get(); }
    Publisher<M> dataPublisher() const override { return model.publisher(); }
    Published<M> model;
  };

  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(ClientModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ClientModel>>(client));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(RemoteControlModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<RemoteControlModel>>(remoteControl));
    return std::nullopt;
  }

  void sendUserEvent(std::type_index, std::any event) override { sent.push_back(std::move(event)); }
  void sendUserEventAsync(std::type_index, std::any event, Completion) override {
    sent.push_back(std::move(event));
  }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}

  // The user events of type E sent so far, in order.
  template <typename E>
  std::vector<E> sentOf() const {
    std::vector<E> result;
    for (const auto& event : sent) {
      if (const E* typed = std::any_cast<E>(&event))
        result.push_back(*typed);
    }
    return result;
  }

  // A registry whose controller and data-model slots are these loops.
  static std::shared_ptr<TheServices> registryOf(const std::shared_ptr<FakeViewLoops>& loops) {
    ServiceFactories factories;
    factories.slot<ControllerService>() = [loops] { return ServiceEntry<ControllerService>::of(loops); };
    factories.slot<DataModelService>() = [loops] { return ServiceEntry<DataModelService>::of(loops); };
    return TheServices::create(factories);
  }

  std::shared_ptr<Source<ClientModel>> client = std::make_shared<Source<ClientModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
  std::shared_ptr<Source<RemoteControlModel>> remoteControl = std::make_shared<Source<RemoteControlModel>>();
  std::vector<std::any> sent;
};

}  // namespace orvanta::test
