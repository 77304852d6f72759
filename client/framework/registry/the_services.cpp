#include "client/framework/registry/the_services.h"

#include <mutex>
#include <string_view>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kComponent = "The Services";

struct SharedFactories {
  std::mutex lock;
  ServiceFactories factories;
  bool used = false;
};

SharedFactories& sharedFactories() {
  static auto* holder = new SharedFactories();
  return *holder;
}

template <typename Protocol>
void fill(Synchronized<ServiceEntry<Protocol>>& slot,
          const std::function<ServiceEntry<Protocol>()>& factory) {
  if (factory) {
    slot.set(factory());
  }
}

template <typename Protocol>
void connect(const Synchronized<ServiceEntry<Protocol>>& slot,
             const std::weak_ptr<ServiceProvider>& provider) {
  auto entry = slot.get();
  if (entry.service && entry.connect) {
    entry.connect(provider);
  }
}

// Reads the slot, releases its lock, then runs the step: a service may read other slots from its own steps.
template <typename Protocol>
void initializeSlot(const Synchronized<ServiceEntry<Protocol>>& slot) {
  auto entry = slot.get();
  if (entry.service && entry.lifetime) {
    entry.lifetime->initialize();
  }
}

template <typename Protocol>
void disposeSlot(const Synchronized<ServiceEntry<Protocol>>& slot) {
  auto entry = slot.get();
  if (entry.service && entry.lifetime) {
    entry.lifetime->dispose();
  }
}

}  // namespace

std::shared_ptr<TheServices> TheServices::create(const ServiceFactories& factories) {
  std::shared_ptr<TheServices> registry(new TheServices());
  registry->logging_.set(&Logging::shared());
  // The creation order: storage, transport, communication, inter-process communication, media, laser pointer,
  // controller, data model, enhanced logging, file transfer, accessibility.
  fill(registry->storage_, factories.storage);
  fill(registry->transport_, factories.transport);
  fill(registry->communication_, factories.communication);
  fill(registry->interProcessCommunication_, factories.interProcessCommunication);
  fill(registry->media_, factories.media);
  fill(registry->laserPointer_, factories.laserPointer);
  fill(registry->controller_, factories.controller);
  fill(registry->dataModel_, factories.dataModel);
  fill(registry->enhancedLogging_, factories.enhancedLogging);
  fill(registry->fileTransfer_, factories.fileTransfer);
  fill(registry->accessibility_, factories.accessibility);
  registry->connectServiceProviders();
  registry->initialize();
  return registry;
}

const std::shared_ptr<TheServices>& TheServices::shared() {
  static const auto* registry = [] {
    ServiceFactories factories;
    {
      auto& holder = sharedFactories();
      std::lock_guard<std::mutex> guard(holder.lock);
      holder.used = true;
      factories = holder.factories;
    }
    return new std::shared_ptr<TheServices>(create(factories));
  }();
  return *registry;
}

void TheServices::installSharedFactories(ServiceFactories factories) {
  auto& holder = sharedFactories();
  std::lock_guard<std::mutex> guard(holder.lock);
  if (holder.used) {
    Logging::shared().logger().error(kComponent,
                                     "Service factories installed after the registry was created; ignored.");
    return;
  }
  holder.factories = std::move(factories);
}

TheServices::~TheServices() = default;

std::shared_ptr<Services> TheServices::services() {
  return shared_from_this();
}

void TheServices::connectServiceProviders() {
  const std::weak_ptr<ServiceProvider> provider =
      std::static_pointer_cast<ServiceProvider>(shared_from_this());
  connect(storage_, provider);
  connect(transport_, provider);
  connect(communication_, provider);
  connect(interProcessCommunication_, provider);
  connect(media_, provider);
  connect(controller_, provider);
  connect(dataModel_, provider);
  connect(enhancedLogging_, provider);
  connect(fileTransfer_, provider);
  connect(laserPointer_, provider);
  connect(accessibility_, provider);
}

void TheServices::initialize() {
  Logging::shared().logger().trace(kComponent, "Initialize.");
  initializeSlot(storage_);
  initializeSlot(transport_);
  initializeSlot(communication_);
  initializeSlot(interProcessCommunication_);
  initializeSlot(media_);
  initializeSlot(controller_);
  initializeSlot(dataModel_);
  initializeSlot(enhancedLogging_);
  initializeSlot(fileTransfer_);
  initializeSlot(laserPointer_);
  initializeSlot(accessibility_);
}

void TheServices::dispose() {
  Logging::shared().logger().trace(kComponent, "Dispose.");
  // Streaming stops before the transport and the channels go; the controllers stop after the channels.
  disposeSlot(media_);
  disposeSlot(transport_);
  disposeSlot(communication_);
  disposeSlot(interProcessCommunication_);
  disposeSlot(dataModel_);
  disposeSlot(controller_);
  disposeSlot(enhancedLogging_);
  disposeSlot(fileTransfer_);
  disposeSlot(storage_);
  disposeSlot(laserPointer_);
  disposeSlot(accessibility_);
}

}  // namespace orvanta
