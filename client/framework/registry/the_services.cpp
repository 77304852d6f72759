#include "client/framework/registry/the_services.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kServicesComponent = "The Services";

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
void fill(ServiceCell<Protocol>& cell, const ServiceFactories& factories) {
  if (const auto& factory = factories.slot<Protocol>()) {
    cell.set(factory());
  }
}

template <typename Protocol>
void connect(const ServiceCell<Protocol>& cell, const std::weak_ptr<ServiceProvider>& provider) {
  auto entry = cell.get();
  if (entry.service && entry.connect) {
    entry.connect(provider);
  }
}

// Reads the slot, releases its lock, then runs the step: a service may read other slots from its own steps.
template <typename Protocol>
void initializeSlot(const ServiceCell<Protocol>& cell) {
  auto entry = cell.get();
  if (entry.service && entry.lifetime) {
    entry.lifetime->initialize();
  }
}

template <typename Protocol>
void disposeSlot(const ServiceCell<Protocol>& cell) {
  auto entry = cell.get();
  if (entry.service && entry.lifetime) {
    entry.lifetime->dispose();
  }
}

// Set while this thread creates the shared registry.
thread_local bool creatingSharedRegistry = false;
// The shared registry once made, for `sharedIfCreated`.
std::atomic<const std::shared_ptr<TheServices>*> sharedRegistryMade{nullptr};

}  // namespace

template <typename Step>
void TheServices::forEachSlot(ServiceOrder order, Step&& step) {
  std::array<std::function<void()>, ServiceSlots::count> steps;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((steps[serviceSlotRank<I>(order)] = [this, &step] { step(std::get<I>(cells_)); }), ...);
  }
  (std::make_index_sequence<ServiceSlots::count>{});
  for (const auto& run : steps) {
    run();
  }
}

std::shared_ptr<TheServices> TheServices::create(const ServiceFactories& factories) {
  std::shared_ptr<TheServices> registry(new TheServices());
  registry->logging_.set(&Logging::shared());
  registry->forEachSlot(ServiceOrder::creation, [&](auto& cell) { fill(cell, factories); });
  registry->connectServiceProviders();
  registry->initialize();
  return registry;
}

const std::shared_ptr<TheServices>& TheServices::shared() {
  if (creatingSharedRegistry) {
    // The static below is still being initialised on this very thread: going on would deadlock.
    Logging::shared().logger().fatal(
        kServicesComponent,
        "A service called TheServices::shared() while the registry was creating it. "
        "Services get the registry through their back-reference once all are created.");
    Logging::shared().logger().waitForDeliveries();
    std::fputs("TheServices::shared() called during the creation of the shared registry\n", stderr);
    std::abort();
  }
  static const auto* registry = [] {
    ServiceFactories factories;
    {
      auto& holder = sharedFactories();
      std::lock_guard<std::mutex> guard(holder.lock);
      holder.used = true;
      factories = holder.factories;
    }
    creatingSharedRegistry = true;
    auto* created = new std::shared_ptr<TheServices>(create(factories));
    creatingSharedRegistry = false;
    sharedRegistryMade.store(created, std::memory_order_release);
    return created;
  }();
  return *registry;
}

std::shared_ptr<TheServices> TheServices::sharedIfCreated() {
  const auto* made = sharedRegistryMade.load(std::memory_order_acquire);
  return made ? *made : nullptr;
}
void TheServices::installSharedFactories(ServiceFactories factories) {
  auto& holder = sharedFactories();
  std::lock_guard<std::mutex> guard(holder.lock);
  if (holder.used) {
    Logging::shared().logger().error(kServicesComponent,
                                     "Service factories installed after the registry was created; ignored.");
    return;
  }
  holder.factories = std::move(factories);
}

TheServices::~TheServices() = default;

std::shared_ptr<Services> TheServices::services() {
  return shared_from_this();
}

std::shared_ptr<void> TheServices::slot(std::size_t index) const {
  std::shared_ptr<void> found;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (void)((I == index ? (found = std::get<I>(cells_).get().service, true) : false) || ...);
  }
  (std::make_index_sequence<ServiceSlots::count>{});
  return found;
}

void TheServices::connectServiceProviders() {
  const std::weak_ptr<ServiceProvider> provider =
      std::static_pointer_cast<ServiceProvider>(shared_from_this());
  forEachSlot(ServiceOrder::setup, [&](auto& cell) { connect(cell, provider); });
}

void TheServices::initialize() {
  Logging::shared().logger().trace(kServicesComponent, "Initialize.");
  forEachSlot(ServiceOrder::setup, [](auto& cell) { initializeSlot(cell); });
}

void TheServices::dispose() {
  Logging::shared().logger().trace(kServicesComponent, "Dispose.");
  forEachSlot(ServiceOrder::teardown, [](auto& cell) { disposeSlot(cell); });
}

}  // namespace orvanta
