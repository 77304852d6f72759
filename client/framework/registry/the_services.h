#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/synchronized.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/service_slots.h"
#include "client/framework/services/services.h"

namespace orvanta {

class Logging;

// A service with set-up or tear-down steps of its own (`initialize()` / `dispose()` members) runs them only
// when it adopts ServiceLifetime: the registry finds the steps through that base. A class with such members
// but without the base would have them silently skipped, so `ServiceEntry::of` refuses it at compile time.
template <typename T>
concept ServiceLifetimeDeclared = std::derived_from<T, ServiceLifetime> || !(
    requires(T & service) { service.initialize(); } || requires(T & service) { service.dispose(); });

// What the registry keeps in one slot: the service through its protocol, how to hand it the registry's
// back-reference, and its lifetime steps when it has any. Built with `of`, where the concrete class is
// complete, so the registry itself needs no header of the subsystems whose services it holds.
template <typename Protocol>
struct ServiceEntry {
  std::shared_ptr<Protocol> service;
  std::function<void(const std::weak_ptr<ServiceProvider>&)> connect;
  std::shared_ptr<ServiceLifetime> lifetime;

  // A holder of other services (the transport services) passes the back-reference on through its own
  // `connectServiceProvider`; a plain service gets it through `Service::setServiceProvider`.
  template <typename Concrete>
  static ServiceEntry of(std::shared_ptr<Concrete> concrete) {
    static_assert(
        ServiceLifetimeDeclared<Concrete>,
        "this service has initialize()/dispose() steps but does not derive from ServiceLifetime: the "
        "registry would never run them");
    ServiceEntry entry;
    if (!concrete) {
      return entry;
    }
    entry.service = concrete;
    Concrete* raw = concrete.get();
    if constexpr (requires(Concrete & c, const std::weak_ptr<ServiceProvider>& p) {
                    c.connectServiceProvider(p);
                  }) {
      entry.connect = [raw](const std::weak_ptr<ServiceProvider>& provider) {
        raw->connectServiceProvider(provider);
      };
    } else if constexpr (std::is_base_of_v<Service, Concrete>) {
      entry.connect = [raw](const std::weak_ptr<ServiceProvider>& provider) {
        static_cast<Service*>(raw)->setServiceProvider(provider);
      };
    }
    if constexpr (std::is_polymorphic_v<Concrete>) {
      entry.lifetime = std::dynamic_pointer_cast<ServiceLifetime>(concrete);
    }
    return entry;
  }
};

// How a registry makes a slot's service.
template <typename P>
using ServiceFactory = std::function<ServiceEntry<P>()>;

// How a registry makes its services: one function per slot (service_slots.h), called in the registry's
// creation order. An empty function leaves its slot empty. The program's set is installed with
// `TheServices::installSharedFactories`; tests build registries of their own from fakes with
// `TheServices::create`.
//
//   ServiceFactories factories;
//   factories.slot<StorageService>() = [] { return ServiceEntry<StorageService>::of(makeStorage()); };
class ServiceFactories {
 public:
  template <typename P>
  requires isServiceSlot<P> ServiceFactory<P>
  &slot() { return std::get<serviceSlotIndex<P>()>(factories_); }
  template <typename P>
  requires isServiceSlot<P>
  const ServiceFactory<P>& slot() const { return std::get<serviceSlotIndex<P>()>(factories_); }

 private:
  ServiceSlots::Each<ServiceFactory> factories_;
};

template <typename P>
using ServiceCell = Synchronized<ServiceEntry<P>>;

// The process-wide service registry. It creates the services in a fixed order, gives each a weak
// back-reference to itself, and runs their set-up steps in a second fixed order and, at termination, their
// tear-down steps in a third (all three from service_slots.h). Each slot has its own lock, held only while a
// reference is copied in or out, so a service may read any slot from its own steps.
class TheServices final : public ServiceProvider,
                          public Services,
                          public ServiceLifetime,
                          public std::enable_shared_from_this<TheServices> {
 public:
  // Creates the services with `factories`, connects them and runs the set-up pass, all on the calling thread.
  static std::shared_ptr<TheServices> create(const ServiceFactories& factories);

  // The process-wide registry, created on first access from the installed factories (one-time, thread-safe)
  // and never destroyed: services and controller threads must not be torn down by static destructors at exit.
  // A service must not call it while it is being created (it gets the registry through its back-reference
  // afterwards): that ends the process with a message naming the mistake, instead of a deadlock.
  static const std::shared_ptr<TheServices>& shared();
  // The process-wide registry once `shared()` has made it, else null; never makes it. For readers on other
  // threads (log outputs) that must not be the first access.
  static std::shared_ptr<TheServices> sharedIfCreated();

  // Sets the factories `shared()` uses. Must be called before the first access; later calls are logged and
  // ignored. Without it the shared registry starts with empty slots.
  static void installSharedFactories(ServiceFactories factories);

  TheServices(const TheServices&) = delete;
  TheServices& operator=(const TheServices&) = delete;
  ~TheServices() override;

  // ServiceProvider
  std::shared_ptr<Services> services() override;

  // The process-wide logging object; not a service.
  Logging* logging() const { return logging_.get(); }

  // Slot writers. A new service is not connected or initialised by the registry: whoever places it does that.
  template <typename P>
  requires isServiceSlot<P>
  void set(ServiceEntry<P> entry) { std::get<serviceSlotIndex<P>()>(cells_).set(std::move(entry)); }
  void setLogging(Logging* logging) { logging_.set(logging); }

  // ServiceLifetime. `initialize` runs once, as the last step of `create`; `dispose` is called by the program
  // at termination. The slots keep their services after `dispose`.
  void initialize() override;
  void dispose() override;

 protected:
  std::shared_ptr<void> slot(std::size_t index) const override;

 private:
  TheServices() = default;

  void connectServiceProviders();

  // Runs `step(cell)` for every slot, in `order`.
  template <typename Step>
  void forEachSlot(ServiceOrder order, Step&& step);

  Synchronized<Logging*> logging_;
  ServiceSlots::Each<ServiceCell> cells_;
};

}  // namespace orvanta
