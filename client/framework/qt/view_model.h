#pragma once

#include <memory>
#include <string>
#include <utility>

#include "client/framework/loop/event.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/data_model_value_type.h"
#include "client/framework/observe/published.h"
#include "client/framework/observe/receive_latest.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/qt/view_model_base.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"

namespace orvanta {

// Mirrors one loop's model for the views. It starts from the model's current value (the initial value when no
// loop provides the model yet), then follows the model's publisher: the newest value the loop published is
// moved to the main thread and applied there by `update`. Values published while one still waits for the main
// thread replace it (a peer can make a loop publish far faster than views are drawn; only the current state
// matters to them), so the last value of every burst is applied, in publication order with the others. Because
// the first published value is the current one, `update` runs once soon after construction even when the model
// does not change.
//
// When the model has no publisher at construction (its loop is not registered yet) the view model logs that
// at fatal level and keeps its start value for good. Destroying the view model (or clearing `subscribers()`)
// ends the subscription; values still on their way to the main thread are then dropped.
//
// Created, used and destroyed on the main thread.
template <DataModelValueType M>
class ViewModel : public ViewModelBase {
 public:
  explicit ViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr)
      : ViewModelBase(parent), services_(std::move(services)) {
    std::shared_ptr<DataProviderService> provider;
    if (services_) {
      if (auto controller = services_->controller())
        provider = controller->dataProvider();
    }
    if (provider) {
      if (auto current = provider->template getData<M>())
        dataModel_.set(std::move(*current));
    }
    auto publisher = provider ? provider->template getPublisher<M>() : std::nullopt;
    if (!publisher) {
      Logging::shared().logger().fatal(
          "ViewModel", "Failed to get data publisher for " + std::string(modelTypeName<M>()) + ".");
      return;
    }
    receiveLatestOn(*publisher, mainThreadExecutor())
        .sink([this](const M& model) { update(model); })
        .store(subscribers_);
  }

  ~ViewModel() override { subscribers_.clear(); }

  // The latest model value applied on the main thread.
  M dataModel() const { return dataModel_.get(); }
  // The applied values: the current one on subscription, then each one `update` stores.
  Publisher<M> dataModelPublisher() const { return dataModel_.publisher(); }

  // Owns the model subscription and whatever the subclass adds; clearing it ends them.
  CancellableSet& subscribers() { return subscribers_; }
  const std::shared_ptr<Services>& services() const { return services_; }

 protected:
  // Applies one model value, on the main thread. The default stores it as `dataModel`, announcing the change
  // before and after. Subclasses derive their own values here; an override that wants `dataModel` to follow
  // calls `setDataModel` itself.
  virtual void update(const M& model) { setDataModel(model); }

  void setDataModel(const M& model) {
    Q_EMIT aboutToChange();
    dataModel_.set(model);
    Q_EMIT dataModelChanged();
  }

 private:
  std::shared_ptr<Services> services_;
  Published<M> dataModel_;
  // Last, so the subscription ends before the values it writes to are destroyed.
  CancellableSet subscribers_;
};

// A view model whose view can act: it hands the user's actions to the loop as user events and returns at
// once; the loop answers with a new model, which arrives through the subscription like any other.
template <UserEvent E, DataModelValueType M>
class ViewModelWithEvents : public ViewModel<M> {
 public:
  explicit ViewModelWithEvents(std::shared_ptr<Services> services, QObject* parent = nullptr)
      : ViewModel<M>(services, parent), eventDispatchService_(eventDispatchOf(services)) {}

  // Posts the event without waiting for the loop; an event that no loop takes is dropped.
  void send(E event) {
    if (eventDispatchService_)
      eventDispatchService_->sendAsync(std::move(event));
  }

  const std::shared_ptr<EventDispatchService>& eventDispatchService() const { return eventDispatchService_; }

 private:
  static std::shared_ptr<EventDispatchService> eventDispatchOf(const std::shared_ptr<Services>& services) {
    auto controller = services ? services->controller() : nullptr;
    return controller ? controller->eventDispatch() : nullptr;
  }

  std::shared_ptr<EventDispatchService> eventDispatchService_;
};

}  // namespace orvanta
