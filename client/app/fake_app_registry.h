#pragma once

// A registry for the application delegates' tests: a controller service whose event dispatch records what is
// sent, a data-model service over session, client and application models the test sets, a fake back end and
// fake inter-process messages.

#include <any>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "client/backend/fake_backend_service.h"
#include "client/control/events/application_events.h"
#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/control/events/session_events.h"
#include "client/ipc/fake_inter_process_communication_service.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/metrics_external_event.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/events/transport_model.h"
#include "client/notifications/notifications_events.h"
#include "client/transport/channels/transport_services.h"

namespace orvanta::test {

// Names each event by loop and case ("client.discover:123456:cmd", "application.showUI", ...).
class RecordingDispatch final : public EventDispatchService {
 public:
  std::vector<std::string> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }
  void sendUserEvent(std::type_index type, std::any event) override { record(type, event, "sync "); }
  void sendUserEventAsync(std::type_index type, std::any event, Completion) override {
    record(type, event, "");
  }
  void sendExternalEvent(std::type_index type, std::any event) override { record(type, event, "sync "); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    record(type, event, "");
  }

 private:
  static std::string describe(std::type_index type, const std::any& event) {
    if (type == typeid(ClientUserEvent)) {
      const auto& value = std::any_cast<const ClientUserEvent&>(event).value;
      if (const auto* discover = std::get_if<ClientUserEvent::DiscoverSession>(&value))
        return "client.discover:" + discover->code.value_or("nil") +
               (discover->fromCommandLine ? ":cmd" : "");
      if (std::holds_alternative<ClientUserEvent::LeaveSession>(value))
        return "client.leaveSession";
      if (std::holds_alternative<ClientUserEvent::CloseWindow>(value))
        return "client.closeWindow";
      if (std::holds_alternative<ClientUserEvent::Close>(value))
        return "client.close";
      return "client.user";
    }
    if (type == typeid(ClientExternalEvent)) {
      const auto& value = std::any_cast<const ClientExternalEvent&>(event).value;
      if (std::holds_alternative<ClientExternalEvent::BypassConfirmConsent>(value))
        return "client.bypassConfirmConsent";
      if (std::holds_alternative<ClientExternalEvent::BypassConfirmEndSession>(value))
        return "client.bypassConfirmEndSession";
      if (std::holds_alternative<ClientExternalEvent::BypassAutoClose>(value))
        return "client.bypassAutoClose";
      if (std::holds_alternative<ClientExternalEvent::RequireConfirmEndSession>(value))
        return "client.requireConfirmEndSession";
      return "client.external";
    }
    if (type == typeid(ApplicationExternalEvent)) {
      const auto& value = std::any_cast<const ApplicationExternalEvent&>(event).value;
      if (std::holds_alternative<ApplicationExternalEvent::ShowUI>(value))
        return "application.showUI";
      if (std::holds_alternative<ApplicationExternalEvent::HideUI>(value))
        return "application.hideUI";
      if (std::holds_alternative<ApplicationExternalEvent::SetAppStartTime>(value))
        return "application.setAppStartTime";
      if (const auto* unattended = std::get_if<ApplicationExternalEvent::SetUnattendedMode>(&value))
        return unattended->on ? "application.setUnattendedMode:on" : "application.setUnattendedMode:off";
      return "application.external";
    }
    if (type == typeid(ApplicationUserEvent)) {
      const auto& value = std::any_cast<const ApplicationUserEvent&>(event).value;
      return std::holds_alternative<ApplicationUserEvent::Close>(value) ? "application.close"
                                                                        : "application.user";
    }
    if (type == typeid(NotificationsExternalEvent))
      return "notifications.external";
    if (type == typeid(SessionExternalEvent))
      return "session.external";
    if (type == typeid(MetricsExternalEvent)) {
      const auto& value = std::any_cast<const MetricsExternalEvent&>(event).value;
      if (const auto* report = std::get_if<MetricsExternalEvent::Report>(&value))
        if (const auto* ms = std::get_if<std::int64_t>(&report->metric.value()))
          return "metrics.report:" + std::to_string(*ms);
      return "metrics.external";
    }
    return "other";
  }

  void record(std::type_index type, const std::any& event, const char* prefix) {
    auto text = prefix + describe(type, event);
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(text));
  }

  mutable std::mutex mutex_;
  std::vector<std::string> sent_;
};

class FakeControllerService final : public ServiceBase, public ControllerService {
 public:
  std::shared_ptr<RecordingDispatch> dispatch = std::make_shared<RecordingDispatch>();
  std::shared_ptr<EventDispatchService> eventDispatch() override { return dispatch; }
  std::shared_ptr<DataProviderService> dataProvider() override { return nullptr; }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }
};

template <typename M>
class ModelSource final : public ProvidesData<M> {
 public:
  M data() const override { return model_.get(); }
  Publisher<M> dataPublisher() const override { return model_.publisher(); }
  void set(M model) { model_.set(std::move(model)); }

 private:
  Published<M> model_;
};

class FakeAppDataModels final : public ServiceBase, public DataModelService {
 public:
  std::shared_ptr<ModelSource<SessionModel>> session = std::make_shared<ModelSource<SessionModel>>();
  std::shared_ptr<ModelSource<ClientModel>> client = std::make_shared<ModelSource<ClientModel>>();
  std::shared_ptr<ModelSource<ApplicationModel>> application =
      std::make_shared<ModelSource<ApplicationModel>>();
  std::shared_ptr<ModelSource<StreamingModel>> streaming = std::make_shared<ModelSource<StreamingModel>>();
  std::shared_ptr<ModelSource<TransportModel>> transport = std::make_shared<ModelSource<TransportModel>>();

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(ClientModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ClientModel>>(client));
    if (type == typeid(ApplicationModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ApplicationModel>>(application));
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(TransportModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<TransportModel>>(transport));
    return std::nullopt;
  }
};

class FakeBackendTransport final : public TransportServices {
 public:
  explicit FakeBackendTransport(std::shared_ptr<BackendService> backend) : backend_(std::move(backend)) {}
  std::shared_ptr<SocketService> socket() const override { return nullptr; }
  std::shared_ptr<BackendService> backend() const override { return backend_; }

 private:
  std::shared_ptr<BackendService> backend_;
};

struct FakeAppRegistry {
  std::shared_ptr<FakeControllerService> controllers = std::make_shared<FakeControllerService>();
  std::shared_ptr<FakeAppDataModels> models = std::make_shared<FakeAppDataModels>();
  std::shared_ptr<FakeBackendService> backend = std::make_shared<FakeBackendService>();
  std::shared_ptr<FakeInterProcessCommunicationService> ipc =
      std::make_shared<FakeInterProcessCommunicationService>();
  std::shared_ptr<TheServices> registry;

  FakeAppRegistry() {
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(controllers); };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models); };
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<FakeBackendTransport>(backend));
    };
    factories.slot<InterProcessCommunicationService>() = [this] {
      return ServiceEntry<InterProcessCommunicationService>::of(ipc);
    };
    registry = TheServices::create(factories);
  }
  ~FakeAppRegistry() { registry->dispose(); }

  std::vector<std::string> sent() const { return controllers->dispatch->sent(); }

  void setSession(SessionModel::SessionState state, std::optional<std::string> sessionID = std::nullopt) {
    SessionModel model;
    model.state = std::move(state);
    model.sessionID = std::move(sessionID);
    models->session->set(std::move(model));
  }
  void setClient(ClientModel::ClientState state, std::string pin = {}) {
    ClientModel model;
    model.state = std::move(state);
    model.sessionPin = std::move(pin);
    models->client->set(std::move(model));
  }
  void setUIState(ApplicationModel::UIState state) {
    ApplicationModel model;
    model.uiState = state;
    models->application->set(std::move(model));
  }
};

}  // namespace orvanta::test
