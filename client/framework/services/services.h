#pragma once

#include <memory>

namespace orvanta {

class AccessibilityService;
class CommunicationService;
class ControllerService;
class DataModelService;
class EnhancedLoggingService;
class FileTransferService;
class InterProcessCommunicationService;
class LaserPointerService;
class MediaService;
class StorageService;
class TransportServices;

// The registry's service slots as loops, view models, channels and services see them. Every read copies the
// reference out under that slot's own lock and may be made from any thread; a read returns null when the slot
// is empty. The registry owns the services; a caller keeps what it reads only as long as it uses it.
class Services {
 public:
  virtual ~Services() = default;

  virtual std::shared_ptr<StorageService> storage() const = 0;
  virtual std::shared_ptr<CommunicationService> communication() const = 0;
  virtual std::shared_ptr<InterProcessCommunicationService> interProcessCommunication() const = 0;
  virtual std::shared_ptr<ControllerService> controller() const = 0;
  virtual std::shared_ptr<DataModelService> dataModel() const = 0;
  virtual std::shared_ptr<TransportServices> transport() const = 0;
  virtual std::shared_ptr<MediaService> media() const = 0;
  virtual std::shared_ptr<LaserPointerService> laserPointer() const = 0;
  virtual std::shared_ptr<EnhancedLoggingService> enhancedLogging() const = 0;
  virtual std::shared_ptr<FileTransferService> fileTransfer() const = 0;
  virtual std::shared_ptr<AccessibilityService> accessibility() const = 0;
};

}  // namespace orvanta
