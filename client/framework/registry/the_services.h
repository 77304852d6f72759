#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/synchronized.h"
#include "client/framework/services/service_base.h"
#include "client/framework/services/services.h"

namespace orvanta {

class Logging;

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

// How a registry makes its services: one function per slot, called in the registry's creation order. An empty
// function leaves its slot empty. The program's set is installed with `TheServices::installSharedFactories`;
// tests build registries of their own from fakes with `TheServices::create`.
struct ServiceFactories {
  std::function<ServiceEntry<StorageService>()> storage;
  std::function<ServiceEntry<TransportServices>()> transport;
  std::function<ServiceEntry<CommunicationService>()> communication;
  std::function<ServiceEntry<InterProcessCommunicationService>()> interProcessCommunication;
  std::function<ServiceEntry<MediaService>()> media;
  std::function<ServiceEntry<LaserPointerService>()> laserPointer;
  std::function<ServiceEntry<ControllerService>()> controller;
  std::function<ServiceEntry<DataModelService>()> dataModel;
  std::function<ServiceEntry<EnhancedLoggingService>()> enhancedLogging;
  std::function<ServiceEntry<FileTransferService>()> fileTransfer;
  std::function<ServiceEntry<AccessibilityService>()> accessibility;
};

// The process-wide service registry. It creates the services in a fixed order, gives each a weak
// back-reference to itself, and runs their set-up steps in a second fixed order and, at termination, their
// tear-down steps in a third. Each slot has its own lock, held only while a reference is copied in or out, so
// a service may read any slot from its own steps.
class TheServices final : public ServiceProvider,
                          public Services,
                          public ServiceLifetime,
                          public std::enable_shared_from_this<TheServices> {
 public:
  // Creates the services with `factories`, connects them and runs the set-up pass, all on the calling thread.
  static std::shared_ptr<TheServices> create(const ServiceFactories& factories);

  // The process-wide registry, created on first access from the installed factories (one-time, thread-safe)
  // and never destroyed: services and controller threads must not be torn down by static destructors at exit.
  static const std::shared_ptr<TheServices>& shared();

  // Sets the factories `shared()` uses. Must be called before the first access; later calls are logged and
  // ignored. Without it the shared registry starts with empty slots.
  static void installSharedFactories(ServiceFactories factories);

  TheServices(const TheServices&) = delete;
  TheServices& operator=(const TheServices&) = delete;
  ~TheServices() override;

  // ServiceProvider
  std::shared_ptr<Services> services() override;

  // Services
  std::shared_ptr<StorageService> storage() const override { return storage_.get().service; }
  std::shared_ptr<CommunicationService> communication() const override {
    return communication_.get().service;
  }
  std::shared_ptr<InterProcessCommunicationService> interProcessCommunication() const override {
    return interProcessCommunication_.get().service;
  }
  std::shared_ptr<ControllerService> controller() const override { return controller_.get().service; }
  std::shared_ptr<DataModelService> dataModel() const override { return dataModel_.get().service; }
  std::shared_ptr<TransportServices> transport() const override { return transport_.get().service; }
  std::shared_ptr<MediaService> media() const override { return media_.get().service; }
  std::shared_ptr<LaserPointerService> laserPointer() const override { return laserPointer_.get().service; }
  std::shared_ptr<EnhancedLoggingService> enhancedLogging() const override {
    return enhancedLogging_.get().service;
  }
  std::shared_ptr<FileTransferService> fileTransfer() const override { return fileTransfer_.get().service; }
  std::shared_ptr<AccessibilityService> accessibility() const override {
    return accessibility_.get().service;
  }

  // The process-wide logging object; not a service.
  Logging* logging() const { return logging_.get(); }

  // Slot writers. A new service is not connected or initialised by the registry: whoever places it does that.
  void setStorage(ServiceEntry<StorageService> entry) { storage_.set(std::move(entry)); }
  void setLogging(Logging* logging) { logging_.set(logging); }
  void setCommunication(ServiceEntry<CommunicationService> entry) { communication_.set(std::move(entry)); }
  void setInterProcessCommunication(ServiceEntry<InterProcessCommunicationService> entry) {
    interProcessCommunication_.set(std::move(entry));
  }
  void setController(ServiceEntry<ControllerService> entry) { controller_.set(std::move(entry)); }
  void setDataModel(ServiceEntry<DataModelService> entry) { dataModel_.set(std::move(entry)); }
  void setTransport(ServiceEntry<TransportServices> entry) { transport_.set(std::move(entry)); }
  void setMedia(ServiceEntry<MediaService> entry) { media_.set(std::move(entry)); }
  void setLaserPointer(ServiceEntry<LaserPointerService> entry) { laserPointer_.set(std::move(entry)); }
  void setEnhancedLogging(ServiceEntry<EnhancedLoggingService> entry) {
    enhancedLogging_.set(std::move(entry));
  }
  void setFileTransfer(ServiceEntry<FileTransferService> entry) { fileTransfer_.set(std::move(entry)); }
  void setAccessibility(ServiceEntry<AccessibilityService> entry) { accessibility_.set(std::move(entry)); }

  // ServiceLifetime. `initialize` runs once, as the last step of `create`; `dispose` is called by the program
  // at termination. The slots keep their services after `dispose`.
  void initialize() override;
  void dispose() override;

 private:
  TheServices() = default;

  void connectServiceProviders();

  Synchronized<ServiceEntry<StorageService>> storage_;
  Synchronized<Logging*> logging_;
  Synchronized<ServiceEntry<CommunicationService>> communication_;
  Synchronized<ServiceEntry<InterProcessCommunicationService>> interProcessCommunication_;
  Synchronized<ServiceEntry<ControllerService>> controller_;
  Synchronized<ServiceEntry<DataModelService>> dataModel_;
  Synchronized<ServiceEntry<TransportServices>> transport_;
  Synchronized<ServiceEntry<MediaService>> media_;
  Synchronized<ServiceEntry<LaserPointerService>> laserPointer_;
  Synchronized<ServiceEntry<EnhancedLoggingService>> enhancedLogging_;
  Synchronized<ServiceEntry<FileTransferService>> fileTransfer_;
  Synchronized<ServiceEntry<AccessibilityService>> accessibility_;
};

}  // namespace orvanta
