#include "client/framework/registry/the_controller_service.h"

#include <cxxabi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "base/thread_dispatch_queue.h"
#include "client/framework/controllers/controller_base.h"
#include "client/framework/loop/controller_event_handlers.h"
#include "client/framework/registry/data_provider_service_proxy.h"
#include "client/framework/registry/event_dispatch_service_proxy.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kControllerServiceComponent = "Controller Service";

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

template <typename Handler>
std::shared_ptr<Handler> findHandler(const std::vector<std::shared_ptr<Handler>>& handlers,
                                     std::type_index type) {
  for (const auto& handler : handlers) {
    if (handler->eventType() == type) {
      return handler;
    }
  }
  return nullptr;
}

template <typename Handler>
void removeHandlers(std::vector<std::shared_ptr<Handler>>& handlers, std::type_index type) {
  std::erase_if(handlers,
                [type](const std::shared_ptr<Handler>& handler) { return handler->eventType() == type; });
}

std::string demangled(std::type_index type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// What a controller registers with the service: its data provider and event handlers, each when it has one.
struct Registrations {
  std::optional<AnyDataProvider> provider;
  std::shared_ptr<AnyUserEventHandler> userHandler;
  std::shared_ptr<AnyExternalEventHandler> externalHandler;
};

Registrations registrationsOf(ControllerBase& controller) {
  Registrations registrations{controller.anyDataProvider(), nullptr, nullptr};
  if (auto* handlers = dynamic_cast<ControllerEventHandlers*>(&controller)) {
    registrations.userHandler = handlers->userEventHandler();
    registrations.externalHandler = handlers->externalEventHandler();
  }
  return registrations;
}

}  // namespace

TheControllerService::TheControllerService(std::shared_ptr<ControllerFactory> factory)
    : TheControllerService(std::move(factory), Options{}) {}

TheControllerService::TheControllerService(std::shared_ptr<ControllerFactory> factory, Options options)
    : controllerFactory_(std::move(factory)),
      options_(options),
      controllerDispatchQueue_(std::make_shared<ThreadDispatchQueue>("controller manager")) {}

TheControllerService::~TheControllerService() = default;

std::shared_ptr<EventDispatchService> TheControllerService::eventDispatch() {
  std::lock_guard<std::mutex> guard(handlesLock_);
  if (!eventDispatch_) {
    std::weak_ptr<TheControllerService> self = weak_from_this();
    auto proxy =
        std::make_shared<EventDispatchServiceProxy>(std::weak_ptr<EventDispatchService>(self.lock()));
    if (self.expired()) {
      // Not owned yet (called during construction): hand out a proxy that logs, and make the real one later.
      return proxy;
    }
    eventDispatch_ = std::move(proxy);
  }
  return eventDispatch_;
}

std::shared_ptr<DataProviderService> TheControllerService::dataProvider() {
  std::lock_guard<std::mutex> guard(handlesLock_);
  if (!dataProvider_) {
    std::weak_ptr<TheControllerService> self = weak_from_this();
    auto proxy = std::make_shared<DataProviderServiceProxy>(std::weak_ptr<DataProviderService>(self.lock()));
    if (self.expired()) {
      return proxy;
    }
    dataProvider_ = std::move(proxy);
  }
  return dataProvider_;
}

std::shared_ptr<ControllerBase> TheControllerService::controller(ControllerKind kind) const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  for (const auto& controller : controllers_) {
    if (controller->kind() == kind) {
      return controller;
    }
  }
  return nullptr;
}

std::vector<std::shared_ptr<ControllerBase>> TheControllerService::controllers() const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  return controllers_;
}

std::shared_ptr<AnyUserEventHandler> TheControllerService::userEventHandler(std::type_index type) const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  return findHandler(userEventHandlers_, type);
}

std::shared_ptr<AnyExternalEventHandler> TheControllerService::externalEventHandler(
    std::type_index type) const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  return findHandler(externalEventHandlers_, type);
}

// `sendAsync` deliveries wait on the controller queue; letting it hand on what is queued there first keeps a
// sender's earlier asynchronous events ahead of its synchronous one. Those deliveries only queue work on a
// loop, never wait for one, so this returns quickly and may be called from any thread, a loop's included.
void TheControllerService::handOnQueuedDeliveries() {
  controllerDispatchQueue_->sync([] {});
}

void TheControllerService::sendUserEvent(std::type_index type, std::any event) {
  handOnQueuedDeliveries();
  if (auto handler = userEventHandler(type)) {
    handler->handle(std::move(event));
  } else {
    reportUnhandled(type);
  }
}

void TheControllerService::sendExternalEvent(std::type_index type, std::any event) {
  handOnQueuedDeliveries();
  if (auto handler = externalEventHandler(type)) {
    handler->handle(std::move(event));
  } else {
    reportUnhandled(type);
  }
}

void TheControllerService::reportUnhandled(std::type_index type) {
  // While loops are still registering, or after they went away, a missing loop is expected.
  if (!routing_.load()) {
    return;
  }
  {
    std::lock_guard<std::mutex> guard(unhandledLock_);
    if (!unhandledTypes_.insert(type).second) {
      return;
    }
  }
  logger().warning(kControllerServiceComponent,
                   "Dropped an event of type " + demangled(type) +
                       ": no loop takes it. Later events of this type are dropped without a message.");
}

// On the controller queue, and only while the service lives: hands the event to the handler `lookup` finds
// for its type.
template <typename Handler>
void TheControllerService::deliverAsync(
    std::shared_ptr<Handler> (TheControllerService::*lookup)(std::type_index) const,
    std::type_index type,
    std::any event,
    Completion completion) {
  controllerDispatchQueue_->async([weak = weak_from_this(), lookup, type, event = std::move(event),
                                   completion = std::move(completion)]() mutable {
    auto self = weak.lock();
    if (!self) {
      return;
    }
    if (auto handler = ((*self).*lookup)(type)) {
      handler->handleAsync(std::move(event), std::move(completion));
    } else {
      self->reportUnhandled(type);
    }
  });
}

void TheControllerService::sendUserEventAsync(std::type_index type, std::any event, Completion completion) {
  deliverAsync(&TheControllerService::userEventHandler, type, std::move(event), std::move(completion));
}

void TheControllerService::sendExternalEventAsync(std::type_index type,
                                                  std::any event,
                                                  Completion completion) {
  deliverAsync(&TheControllerService::externalEventHandler, type, std::move(event), std::move(completion));
}

std::optional<AnyDataProvider> TheControllerService::providerFor(std::type_index modelType, Request) {
  std::shared_lock<std::shared_mutex> guard(lock_);
  for (const auto& provider : dataProviders_) {
    if (provider.dataType() == modelType) {
      return provider;
    }
  }
  return std::nullopt;
}

void TheControllerService::initialize() {
  auto services = this->services();
  if (!services || !controllerFactory_) {
    logger().error(kControllerServiceComponent,
                   "Cannot set up the controllers: the service registry or the factory is missing.");
    return;
  }
  auto created = controllerFactory_->createCoreControllers(services);
  std::erase(created, nullptr);
  {
    std::unique_lock<std::shared_mutex> guard(lock_);
    controllers_.insert(controllers_.end(), created.begin(), created.end());
  }
  setupControllers(created);
  routing_ = true;
}

void TheControllerService::setupControllers(const std::vector<std::shared_ptr<ControllerBase>>& controllers) {
  logger().trace(kControllerServiceComponent, "Setup Controllers");
  for (const auto& controller : controllers) {
    logger().trace(kControllerServiceComponent,
                   "Setup Controller " + std::string(displayName(controller->kind())));
    registerHandlers(controller);
    controller->start();
  }
}

void TheControllerService::registerHandlers(const std::shared_ptr<ControllerBase>& controller) {
  // Built outside the lock: building a handler calls into the controller.
  auto [provider, userHandler, externalHandler] = registrationsOf(*controller);
  std::unique_lock<std::shared_mutex> guard(lock_);
  if (provider) {
    dataProviders_.push_back(std::move(*provider));
  }
  if (userHandler) {
    userEventHandlers_.push_back(std::move(userHandler));
  }
  if (externalHandler) {
    externalEventHandlers_.push_back(std::move(externalHandler));
  }
}

void TheControllerService::removeController(const std::shared_ptr<ControllerBase>& controller) {
  auto [provider, userHandler, externalHandler] = registrationsOf(*controller);
  const ControllerKind kind = controller->kind();
  std::unique_lock<std::shared_mutex> guard(lock_);
  if (provider) {
    const std::type_index type = provider->dataType();
    std::erase_if(dataProviders_, [type](const AnyDataProvider& entry) { return entry.dataType() == type; });
  }
  if (userHandler) {
    removeHandlers(userEventHandlers_, userHandler->eventType());
  }
  if (externalHandler) {
    removeHandlers(externalEventHandlers_, externalHandler->eventType());
  }
  std::erase_if(controllers_,
                [kind](const std::shared_ptr<ControllerBase>& entry) { return entry->kind() == kind; });
}

void TheControllerService::dispose() {
  logger().trace(kControllerServiceComponent, "Dispose.");
  routing_ = false;
  auto reverseOrder = controllers();
  std::reverse(reverseOrder.begin(), reverseOrder.end());
  for (const auto& controller : reverseOrder) {
    removeController(controller);
  }
  {
    std::unique_lock<std::shared_mutex> guard(lock_);
    dataProviders_.clear();
    externalEventHandlers_.clear();
    userEventHandlers_.clear();
  }
  stopControllers(reverseOrder);
}

// Each controller stops on a thread of its own (a loop's stop waits for its running task), all at once, and
// the process goes on once all have stopped or the time-out has run out.
void TheControllerService::stopControllers(const std::vector<std::shared_ptr<ControllerBase>>& reverseOrder) {
  struct Progress {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<bool> done;
  };
  auto progress = std::make_shared<Progress>();
  progress->done.assign(reverseOrder.size(), false);

  std::vector<std::thread> stoppers;
  stoppers.reserve(reverseOrder.size());
  for (size_t index = 0; index < reverseOrder.size(); ++index) {
    stoppers.emplace_back([progress, index, controller = reverseOrder[index]] {
      controller->stop();
      std::lock_guard<std::mutex> guard(progress->lock);
      progress->done[index] = true;
      progress->changed.notify_all();
    });
  }

  std::vector<bool> done;
  {
    std::unique_lock<std::mutex> guard(progress->lock);
    progress->changed.wait_for(guard, options_.stopTimeout, [&] {
      return std::all_of(progress->done.begin(), progress->done.end(), [](bool value) { return value; });
    });
    done = progress->done;
  }

  std::string late;
  for (size_t index = 0; index < stoppers.size(); ++index) {
    if (done[index]) {
      stoppers[index].join();
    } else {
      // Left to finish by itself: it holds its controller and the progress record.
      stoppers[index].detach();
      late += (late.empty() ? "" : ", ") + std::string(displayName(reverseOrder[index]->kind()));
    }
  }
  if (!late.empty()) {
    logger().warning(kControllerServiceComponent, "Controllers did not stop in time: " + late);
  }
}

}  // namespace orvanta
