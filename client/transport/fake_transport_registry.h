#pragma once

// A registry for channel and communication-service tests: the transport slot holds a FakeSocketService, the
// data-model slot a model source whose streaming model the test sets, and the communication slot whatever
// the test gives (nothing by default).

#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/data_model_service.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/transport_services.h"
#include "client/transport/fake_socket_service.h"

namespace orvanta::test {

class FakeTransportServices final : public TransportServices {
 public:
  explicit FakeTransportServices(std::shared_ptr<SocketService> socket) : socket_(std::move(socket)) {}
  std::shared_ptr<SocketService> socket() const override { return socket_; }
  std::shared_ptr<BackendService> backend() const override { return nullptr; }
  void connectServiceProvider(const std::weak_ptr<ServiceProvider>& provider) {
    if (socket_)
      socket_->setServiceProvider(provider);
  }

 private:
  std::shared_ptr<SocketService> socket_;
};

class StreamingModelSource final : public ProvidesData<StreamingModel> {
 public:
  StreamingModel data() const override { return model_.get(); }
  Publisher<StreamingModel> dataPublisher() const override { return model_.publisher(); }
  void set(StreamingModel::StreamingState::Kind kind) {
    StreamingModel model;
    model.state.kind = kind;
    model_.set(model);
  }
  void set(StreamingModel::StreamingState state) {
    StreamingModel model;
    model.state = std::move(state);
    model_.set(model);
  }

 private:
  Published<StreamingModel> model_;
};

class SessionModelSource final : public ProvidesData<SessionModel> {
 public:
  SessionModel data() const override { return model_.get(); }
  Publisher<SessionModel> dataPublisher() const override { return model_.publisher(); }
  void set(SessionModel model) { model_.set(std::move(model)); }

 private:
  Published<SessionModel> model_;
};

class FakeDataModelService final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<StreamingModelSource> streaming = std::make_shared<StreamingModelSource>();
  bool providesStreaming = true;
  std::shared_ptr<SessionModelSource> session = std::make_shared<SessionModelSource>();
  bool providesSession = false;

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (providesStreaming && type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (providesSession && type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    return std::nullopt;
  }
};

struct FakeTransportRegistry {
  std::shared_ptr<FakeSocketService> socket = std::make_shared<FakeSocketService>();
  std::shared_ptr<FakeDataModelService> models = std::make_shared<FakeDataModelService>();
  std::shared_ptr<TheServices> registry;

  // `communication` is placed in its slot and initialised by the registry like the real one.
  explicit FakeTransportRegistry(std::shared_ptr<CommunicationService> communication = nullptr) {
    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<FakeTransportServices>(socket));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    if (communication) {
      factories.slot<CommunicationService>() = [communication] {
        return ServiceEntry<CommunicationService>::of(communication);
      };
    }
    registry = TheServices::create(factories);
  }
  ~FakeTransportRegistry() {
    if (registry)
      registry->dispose();
  }

  std::weak_ptr<ServiceProvider> provider() const { return registry; }
};

}  // namespace orvanta::test
