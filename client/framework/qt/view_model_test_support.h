#pragma once

#include <QCoreApplication>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "client/framework/observe/provides_data.h"
#include "client/framework/observe/published.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta::test {

// Runs the main thread's events until `done` holds or 10 s have passed.
inline bool processEventsUntilDone(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A loop model a view-model test sets by hand: what it publishes reaches the view model as a loop's would.
template <typename M>
class PublishedSource final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

// Keeps every user event a view model sends, in order; external events go nowhere.
class RecordingDispatch final : public EventDispatchService {
 public:
  void sendUserEvent(std::type_index, std::any event) override { sent.push_back(std::move(event)); }
  void sendUserEventAsync(std::type_index, std::any event, Completion) override {
    sent.push_back(std::move(event));
  }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}
  std::vector<std::any> sent;
};

// The controller service a view model reaches its loops through: the test's models and event dispatch, no
// controllers.
template <typename Models, typename Dispatch>
class TestControllers final : public ServiceBase, public ControllerService {
 public:
  std::shared_ptr<EventDispatchService> eventDispatch() override { return dispatch; }
  std::shared_ptr<DataProviderService> dataProvider() override { return models; }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }
  std::shared_ptr<Models> models = std::make_shared<Models>();
  std::shared_ptr<Dispatch> dispatch = std::make_shared<Dispatch>();
};

}  // namespace orvanta::test
