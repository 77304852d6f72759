#pragma once

// A registry for the tests of the channels that read the session's models, look up their sibling channels or
// hand signalling to the media service: the transport slot holds a FakeSocketService, the data-model slot
// models the test sets (session, streaming, transport), the communication slot the channels the test adds
// and the media slot a media service that records what it is handed.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/data_model_service.h"
#include "client/media/events/streaming_model.h"
#include "client/media/media_service.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/transport_services.h"
#include "client/transport/events/transport_model.h"
#include "client/transport/fake_socket_service.h"
#include "client/transport/fake_transport_registry.h"

namespace orvanta::test {

template <typename M>
class ModelSource final : public ProvidesData<M> {
 public:
  M data() const override { return model_.get(); }
  Publisher<M> dataPublisher() const override { return model_.publisher(); }
  void set(M model) { model_.set(std::move(model)); }

 private:
  Published<M> model_;
};

class ChannelModels final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<ModelSource<SessionModel>> session = std::make_shared<ModelSource<SessionModel>>();
  std::shared_ptr<ModelSource<StreamingModel>> streaming = std::make_shared<ModelSource<StreamingModel>>();
  std::shared_ptr<ModelSource<TransportModel>> transport = std::make_shared<ModelSource<TransportModel>>();
  // A model whose flag is off is missing, as before its loop runs.
  bool providesSession = true;
  bool providesStreaming = true;
  bool providesTransport = true;

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (providesSession && type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (providesStreaming && type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (providesTransport && type == typeid(TransportModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<TransportModel>>(transport));
    return std::nullopt;
  }

  void setStreaming(StreamingModel::StreamingState::Kind kind) {
    StreamingModel model;
    model.state.kind = kind;
    streaming->set(model);
  }
  void setTransport(TransportModel::StreamingTransportType type, platform::socketio::SocketIoStatus state) {
    TransportModel model;
    model.type = type;
    model.socketState = state;
    transport->set(model);
  }
};

class RecordingMediaService final : public ServiceBase, public MediaService {
 public:
  bool handleChannelMessage(const std::string& message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
    return true;
  }
  int frameRate() const override {
    std::lock_guard lock(mutex_);
    return frameRate_;
  }
  void setFrameRate(int rate) override {
    std::lock_guard lock(mutex_);
    frameRate_ = rate;
  }
  std::vector<std::string> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  void clearMessages() {
    std::lock_guard lock(mutex_);
    messages_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
  int frameRate_ = kDefaultFrameRate;
};

class ListedChannels final : public ServiceBase, public CommunicationService {
 public:
  std::vector<std::shared_ptr<Channel>> channels() const override {
    std::lock_guard lock(mutex_);
    return channels_;
  }
  void subscribeChannels() override {}
  void add(std::shared_ptr<Channel> channel) {
    std::lock_guard lock(mutex_);
    channels_.push_back(std::move(channel));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Channel>> channels_;
};

struct ChannelTestRegistry {
  std::shared_ptr<FakeSocketService> socket = std::make_shared<FakeSocketService>();
  std::shared_ptr<ChannelModels> models = std::make_shared<ChannelModels>();
  std::shared_ptr<RecordingMediaService> media = std::make_shared<RecordingMediaService>();
  std::shared_ptr<ListedChannels> communication = std::make_shared<ListedChannels>();
  std::shared_ptr<TheServices> registry;

  // `socketService` replaces the fake socket (an integration test gives the real one).
  explicit ChannelTestRegistry(std::shared_ptr<SocketService> socketService = nullptr) {
    std::shared_ptr<SocketService> used = socketService ? socketService : socket;
    ServiceFactories factories;
    factories.slot<TransportServices>() = [used] {
      return ServiceEntry<TransportServices>::of(std::make_shared<FakeTransportServices>(used));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    factories.slot<MediaService>() = [this] { return ServiceEntry<MediaService>::of(media); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication);
    };
    registry = TheServices::create(factories);
  }
  ~ChannelTestRegistry() {
    if (registry)
      registry->dispose();
  }
  ChannelTestRegistry(const ChannelTestRegistry&) = delete;
  ChannelTestRegistry& operator=(const ChannelTestRegistry&) = delete;

  std::weak_ptr<ServiceProvider> provider() const { return registry; }

  // A channel bound to this registry and listed by its communication service.
  template <typename T>
  std::shared_ptr<T> make() {
    auto channel = std::make_shared<T>(provider());
    communication->add(channel);
    return channel;
  }
};

}  // namespace orvanta::test
