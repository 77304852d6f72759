#pragma once

#include <cstddef>
#include <memory>

#include "client/framework/services/service_slots.h"

namespace orvanta {

// The registry's service slots as loops, view models, channels and services see them. Every read copies the
// reference out under that slot's own lock and may be made from any thread; a read returns null when the slot
// is empty. The registry owns the services; a caller keeps what it reads only as long as it uses it.
//
//   std::shared_ptr<StorageService> storage = services->get<StorageService>();   // any slot of service_slots.h
//   std::shared_ptr<StorageService> same = services->storage();                  // the named form
class Services {
 public:
  virtual ~Services() = default;

  // The service in P's slot, or null.
  template <typename P>
  requires isServiceSlot<P> std::shared_ptr<P> get()
  const { return std::static_pointer_cast<P>(slot(serviceSlotIndex<P>())); }

  std::shared_ptr<StorageService> storage() const { return get<StorageService>(); }
  std::shared_ptr<CommunicationService> communication() const { return get<CommunicationService>(); }
  std::shared_ptr<InterProcessCommunicationService> interProcessCommunication() const {
    return get<InterProcessCommunicationService>();
  }
  std::shared_ptr<ControllerService> controller() const { return get<ControllerService>(); }
  std::shared_ptr<DataModelService> dataModel() const { return get<DataModelService>(); }
  std::shared_ptr<TransportServices> transport() const { return get<TransportServices>(); }
  std::shared_ptr<MediaService> media() const { return get<MediaService>(); }
  std::shared_ptr<LaserPointerService> laserPointer() const { return get<LaserPointerService>(); }
  std::shared_ptr<EnhancedLoggingService> enhancedLogging() const { return get<EnhancedLoggingService>(); }
  std::shared_ptr<FileTransferService> fileTransfer() const { return get<FileTransferService>(); }
  std::shared_ptr<AccessibilityService> accessibility() const { return get<AccessibilityService>(); }

 protected:
  // The service in the slot of row `index` of ServiceSlots, as a pointer to its protocol (`shared_ptr<P>`
  // converted to `shared_ptr<void>`), or null.
  virtual std::shared_ptr<void> slot(std::size_t index) const = 0;
};

}  // namespace orvanta
