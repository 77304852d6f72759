#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <vector>

#include "client/collaboration/events/chat_model.h"
#include "client/collaboration/events/laser_pointer_model.h"
#include "client/control/events/session_events.h"
#include "client/framework/models/application_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/observe/published.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/events/streaming_model.h"
#include "client/transport/events/transport_model.h"
#include "client/ui/foundation/qt/key_translator.h"

// Test support: the loops the status bar's view models follow, as published values the test sets, and the
// events the views send, recorded in order.
namespace orvanta::test {

template <typename M>
class ModelSource final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

class FakeSessionLoops final : public ServiceBase,
                               public ControllerService,
                               public DataModelService,
                               public DataProviderService,
                               public EventDispatchService,
                               public std::enable_shared_from_this<FakeSessionLoops> {
 public:
  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }

  std::optional<AnyDataProvider> providerFor(std::type_index type, DataProviderService::Request) override {
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(RemoteControlModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<RemoteControlModel>>(remoteControl));
    if (type == typeid(LaserPointerModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<LaserPointerModel>>(laserPointer));
    if (type == typeid(TransportModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<TransportModel>>(transport));
    if (type == typeid(ChatModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ChatModel>>(chat));
    if (type == typeid(ApplicationModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<ApplicationModel>>(application));
    return std::nullopt;
  }

  void sendUserEvent(std::type_index type, std::any event) override { record(type, std::move(event)); }
  void sendUserEventAsync(std::type_index type, std::any event, Completion) override {
    record(type, std::move(event));
  }
  void sendExternalEvent(std::type_index type, std::any event) override { record(type, std::move(event)); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    record(type, std::move(event));
  }

  // The session loop's user events sent so far, by the index of their case; other events are counted apart.
  std::vector<std::size_t> sessionEvents() {
    std::lock_guard lock(mutex_);
    return sessionEvents_;
  }
  std::vector<std::type_index> otherEvents() {
    std::lock_guard lock(mutex_);
    return otherEvents_;
  }
  void clearEvents() {
    std::lock_guard lock(mutex_);
    sessionEvents_.clear();
    otherEvents_.clear();
  }

  // Back to the initial models and no events.
  void reset() {
    session->model.set(SessionModel{});
    streaming->model.set(StreamingModel{});
    remoteControl->model.set(RemoteControlModel{});
    laserPointer->model.set(LaserPointerModel{});
    transport->model.set(TransportModel{});
    application->model.set(ApplicationModel{});
    chat->model.set(ChatModel{});
    clearEvents();
  }

  std::shared_ptr<ModelSource<SessionModel>> session = std::make_shared<ModelSource<SessionModel>>();
  std::shared_ptr<ModelSource<StreamingModel>> streaming = std::make_shared<ModelSource<StreamingModel>>();
  std::shared_ptr<ModelSource<RemoteControlModel>> remoteControl =
      std::make_shared<ModelSource<RemoteControlModel>>();
  std::shared_ptr<ModelSource<LaserPointerModel>> laserPointer =
      std::make_shared<ModelSource<LaserPointerModel>>();
  std::shared_ptr<ModelSource<TransportModel>> transport = std::make_shared<ModelSource<TransportModel>>();
  std::shared_ptr<ModelSource<ApplicationModel>> application =
      std::make_shared<ModelSource<ApplicationModel>>();
  std::shared_ptr<ModelSource<ChatModel>> chat = std::make_shared<ModelSource<ChatModel>>();

 private:
  void record(std::type_index type, std::any event) {
    std::lock_guard lock(mutex_);
    if (type == typeid(SessionUserEvent))
      sessionEvents_.push_back(std::any_cast<SessionUserEvent>(event).value.index());
    else
      otherEvents_.push_back(type);
  }

  std::mutex mutex_;
  std::vector<std::size_t> sessionEvents_;
  std::vector<std::type_index> otherEvents_;
};

// The process's shared registry on one set of fake loops (installed before anything reads the registry).
inline const std::shared_ptr<FakeSessionLoops>& sharedFakeLoops() {
  static const std::shared_ptr<FakeSessionLoops> loops = [] {
    auto made = std::make_shared<FakeSessionLoops>();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [made] { return ServiceEntry<ControllerService>::of(made); };
    factories.slot<DataModelService>() = [made] { return ServiceEntry<DataModelService>::of(made); };
    TheServices::installSharedFactories(std::move(factories));
    return made;
  }();
  return loops;
}

// The tests' one application: offscreen, software-rendered, texts shown as "T:" + key.
inline QGuiApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "orvanta_ui_statusbar_qt_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* instance = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    auto* made = new QGuiApplication(argc, argv);
    QCoreApplication::installTranslator(KeyTranslator::makeForTests(made));
    return made;
  }();
  return *instance;
}

inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Lets every queued main-thread delivery run.
inline void settle() {
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace orvanta::test
