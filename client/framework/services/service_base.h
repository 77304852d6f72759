#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace orvanta {

class Services;

// The registry as a service sees it. Services keep it only weakly (see `Service`), so a service never keeps
// the registry alive.
class ServiceProvider {
 public:
  virtual ~ServiceProvider() = default;

  // The registry's slot view; empty only while the registry is being torn down.
  virtual std::shared_ptr<Services> services() = 0;
};

// Every service of the registry knows the registry through a weak back-reference, set by the registry right
// after it has created all services and before any service is initialised.
class Service {
 public:
  virtual ~Service() = default;

  // The registry, or null when none was set or the registry is gone.
  virtual std::shared_ptr<ServiceProvider> serviceProvider() const = 0;
  // Never retains the registry.
  virtual void setServiceProvider(std::weak_ptr<ServiceProvider> provider) = 0;
};

// Set-up and tear-down steps run by the registry in its fixed orders. A service that adopts the protocol
// without steps of its own gets the default steps, which only log (`ServiceLifetimeHelper`).
class ServiceLifetime {
 public:
  virtual ~ServiceLifetime() = default;

  virtual void initialize();
  virtual void dispose();
};

// The default lifetime steps: "Initializing service: <type>" and "Dispose service: <type>" at trace level
// under "Sevice Lifetime" (sic: the component name is what log filters look for).
class ServiceLifetimeHelper final {
 public:
  static void logInitialize(const ServiceLifetime& service);
  static void logDispose(const ServiceLifetime& service);

  // The qualified, demangled type name of a service object ("orvanta::TheSocketService").
  static std::string typeName(const ServiceLifetime& service);
};

// Common base of most services: holds the weak back-reference to the registry. Thread-safe: the reference may
// be read from any thread.
//
// Protocols that are "a Service" derive virtually from `Service`, so a class deriving from `ServiceBase` and
// a protocol holds one `Service` whose accessors `ServiceBase` provides.
class ServiceBase : public virtual Service {
 public:
  ServiceBase() = default;
  ServiceBase(const ServiceBase&) = delete;
  ServiceBase& operator=(const ServiceBase&) = delete;

  std::shared_ptr<ServiceProvider> serviceProvider() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return serviceProvider_.lock();
  }

  void setServiceProvider(std::weak_ptr<ServiceProvider> provider) override {
    std::lock_guard<std::mutex> guard(lock_);
    serviceProvider_ = std::move(provider);
  }

  // The registry's slot view through the back-reference, or null when there is no registry.
  std::shared_ptr<Services> services() const {
    auto provider = serviceProvider();
    return provider ? provider->services() : nullptr;
  }

 private:
  mutable std::mutex lock_;
  std::weak_ptr<ServiceProvider> serviceProvider_;
};

}  // namespace orvanta
