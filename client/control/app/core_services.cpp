#include "client/control/app/core_services.h"

#include <memory>

#include "client/backend/placeholder_backend_service.h"
#include "client/collaboration/placeholder_enhanced_logging_service.h"
#include "client/collaboration/placeholder_laser_pointer_service.h"
#include "client/control/app/the_controller_factory.h"
#include "client/control/placeholder_inter_process_communication_service.h"
#include "client/filetransfer/placeholder_file_transfer_service.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/media/placeholder_media_service.h"
#include "client/transport/placeholder_communication_service.h"
#include "client/transport/placeholder_socket_service.h"
#include "client/transport/the_transport_services.h"
#include "client/ui/dialogs/placeholder_accessibility_service.h"

namespace orvanta {

ServiceFactories coreServiceFactories() {
  ServiceFactories factories;
  factories.storage = [] {
    return ServiceEntry<StorageService>::of(
        std::make_shared<TheStorageService>("appStorage.json", "sessionStorage.json"));
  };
  factories.transport = [] {
    return ServiceEntry<TransportServices>::of(std::make_shared<TheTransportServices>(
        std::make_shared<PlaceholderSocketService>(), std::make_shared<PlaceholderBackendService>()));
  };
  factories.communication = [] {
    return ServiceEntry<CommunicationService>::of(std::make_shared<PlaceholderCommunicationService>());
  };
  factories.interProcessCommunication = [] {
    return ServiceEntry<InterProcessCommunicationService>::of(
        std::make_shared<PlaceholderInterProcessCommunicationService>());
  };
  factories.media = [] {
    return ServiceEntry<MediaService>::of(std::make_shared<PlaceholderMediaService>());
  };
  factories.laserPointer = [] {
    return ServiceEntry<LaserPointerService>::of(std::make_shared<PlaceholderLaserPointerService>());
  };
  factories.controller = [] {
    return ServiceEntry<ControllerService>::of(
        std::make_shared<TheControllerService>(std::make_shared<TheControllerFactory>()));
  };
  factories.dataModel = [] {
    return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
  };
  factories.enhancedLogging = [] {
    return ServiceEntry<EnhancedLoggingService>::of(std::make_shared<PlaceholderEnhancedLoggingService>());
  };
  factories.fileTransfer = [] {
    return ServiceEntry<FileTransferService>::of(std::make_shared<PlaceholderFileTransferService>());
  };
  factories.accessibility = [] {
    return ServiceEntry<AccessibilityService>::of(std::make_shared<PlaceholderAccessibilityService>());
  };
  return factories;
}

void installCoreServices() {
  TheServices::installSharedFactories(coreServiceFactories());
}

}  // namespace orvanta
