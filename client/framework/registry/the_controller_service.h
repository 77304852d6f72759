#pragma once

#include <any>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <typeindex>
#include <vector>

#include "client/framework/loop/any_event_handler.h"
#include "client/framework/observe/any_data_provider.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

class DataProviderServiceProxy;
class EventDispatchServiceProxy;
class ThreadDispatchQueue;

// Owns every feature controller and routes events to them. At initialisation the factory builds the
// controllers; each one's model provider and event handlers are registered and the controller is started, in
// creation order. Afterwards events and model reads are looked up by exact type. At disposal the controllers
// are unregistered in reverse creation order and stopped.
//
// Threads: registration and removal take the handler lists' lock exclusively; look-ups take it shared, so
// loops started earlier may post events while later ones register. No lock is held while a handler, a
// provider or a controller is called. `sendAsync` deliveries run one at a time on the service's serial queue,
// so the events of one sender keep their order; `send` first lets that queue hand on what it holds, so it
// never overtakes an earlier `sendAsync` of the same sender (one order per sender, for both operations).
class TheControllerService final : public ServiceBase,
                                   public ControllerService,
                                   public EventDispatchService,
                                   public DataProviderService,
                                   public ServiceLifetime,
                                   public std::enable_shared_from_this<TheControllerService> {
 public:
  struct Options {
    // How long `dispose` waits, in all, for the controllers to stop.
    std::chrono::milliseconds stopTimeout{std::chrono::seconds(5)};
  };

  explicit TheControllerService(std::shared_ptr<ControllerFactory> factory);
  TheControllerService(std::shared_ptr<ControllerFactory> factory, Options options);
  ~TheControllerService() override;

  // ControllerService
  std::shared_ptr<EventDispatchService> eventDispatch() override;
  std::shared_ptr<DataProviderService> dataProvider() override;
  std::shared_ptr<ControllerBase> controller(ControllerKind kind) const override;

  // The controllers in creation order (empty before initialisation and after disposal).
  std::vector<std::shared_ptr<ControllerBase>> controllers() const;

  // EventDispatchService
  using EventDispatchService::send;
  using EventDispatchService::sendAsync;
  void sendUserEvent(std::type_index type, std::any event) override;
  void sendUserEventAsync(std::type_index type, std::any event, Completion completion) override;
  void sendExternalEvent(std::type_index type, std::any event) override;
  void sendExternalEventAsync(std::type_index type, std::any event, Completion completion) override;

  // DataProviderService
  using DataProviderService::getData;
  using DataProviderService::getPublisher;
  std::optional<AnyDataProvider> providerFor(std::type_index modelType, Request request) override;

  // ServiceLifetime
  void initialize() override;
  void dispose() override;

 private:
  void setupControllers(const std::vector<std::shared_ptr<ControllerBase>>& controllers);
  void registerHandlers(const std::shared_ptr<ControllerBase>& controller);
  void removeController(const std::shared_ptr<ControllerBase>& controller);
  void stopControllers(const std::vector<std::shared_ptr<ControllerBase>>& reverseOrder);

  std::shared_ptr<AnyUserEventHandler> userEventHandler(std::type_index type) const;
  std::shared_ptr<AnyExternalEventHandler> externalEventHandler(std::type_index type) const;

  void handOnQueuedDeliveries();

  template <typename Handler>
  void deliverAsync(std::shared_ptr<Handler> (TheControllerService::*lookup)(std::type_index) const,
                    std::type_index type,
                    std::any event,
                    Completion completion);

  // Logs the first event of a type that no loop takes; later ones of that type are dropped quietly.
  void reportUnhandled(std::type_index type);

  const std::shared_ptr<ControllerFactory> controllerFactory_;
  const Options options_;

  std::mutex handlesLock_;
  std::shared_ptr<EventDispatchServiceProxy> eventDispatch_;
  std::shared_ptr<DataProviderServiceProxy> dataProvider_;

  mutable std::shared_mutex lock_;
  std::vector<std::shared_ptr<ControllerBase>> controllers_;
  std::vector<std::shared_ptr<AnyUserEventHandler>> userEventHandlers_;
  std::vector<std::shared_ptr<AnyExternalEventHandler>> externalEventHandlers_;
  std::vector<AnyDataProvider> dataProviders_;

  std::atomic<bool> routing_{false};  // between the end of initialize and dispose
  std::mutex unhandledLock_;
  std::set<std::type_index> unhandledTypes_;  // guarded by unhandledLock_

  // "controller manager": the serial queue of `sendAsync` deliveries.
  std::shared_ptr<ThreadDispatchQueue> controllerDispatchQueue_;
};

}  // namespace orvanta
