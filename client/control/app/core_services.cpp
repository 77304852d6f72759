#include "client/control/app/core_services.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "base/thread_dispatch_queue.h"
#include "client/backend/http/core_request_http_service.h"
#include "client/backend/the_backend_service.h"
#include "client/collaboration/placeholder_enhanced_logging_service.h"
#include "client/collaboration/placeholder_laser_pointer_service.h"
#include "client/control/app/the_controller_factory.h"
#include "client/control/ipc/the_inter_process_communication_service.h"
#include "client/filetransfer/placeholder_file_transfer_service.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/storage/client_configuration.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/media/placeholder_media_service.h"
#include "client/transport/placeholder_socket_service.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_transport_services.h"
#include "client/ui/dialogs/the_accessibility_service.h"
#include "client/ui/foundation/qt/qt_accessibility_announcer.h"
#include "platform/ipc/shared_session_bus.h"

namespace orvanta {

namespace {

// The agent is installed beside the client; nothing when our own executable cannot be read.
std::optional<std::filesystem::path> installedAgentExecutable() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return std::nullopt;
  return self.parent_path() / "OrvantaTarsel";
}

std::shared_ptr<InterProcessCommunicationService> makeInterProcessCommunicationService() {
  // Callbacks run one at a time on a queue of their own until the program's main queue exists.
  auto queue = std::make_shared<ThreadDispatchQueue>("Inter-Process Messages");
  Executor onQueue = [queue](std::function<void()> task) { queue->async(std::move(task)); };
  return std::make_shared<TheInterProcessCommunicationService>(
      platform::ipc::sharedSessionBus(), std::move(onQueue),
      InterProcessSenderCheck::forClient(installedAgentExecutable()), "Orvanta");
}

// The back end over the request core, with the pins and trust anchors of the client configuration.
std::shared_ptr<BackendService> makeBackendService() {
  auto core = std::make_shared<CoreRequestHTTPService>(
      CoreRequestHTTPService::optionsFrom(ClientConfiguration::shared()));
  return std::make_shared<TheBackendService>(std::move(core));
}

}  // namespace

ServiceFactories coreServiceFactories() {
  ServiceFactories factories;
  factories.slot<StorageService>() = [] {
    return ServiceEntry<StorageService>::of(
        std::make_shared<TheStorageService>("appStorage.json", "sessionStorage.json"));
  };
  factories.slot<TransportServices>() = [] {
    return ServiceEntry<TransportServices>::of(std::make_shared<TheTransportServices>(
        std::make_shared<PlaceholderSocketService>(), makeBackendService()));
  };
  factories.slot<CommunicationService>() = [] {
    return ServiceEntry<CommunicationService>::of(std::make_shared<TheCommunicationService>());
  };
  factories.slot<InterProcessCommunicationService>() = [] {
    return ServiceEntry<InterProcessCommunicationService>::of(makeInterProcessCommunicationService());
  };
  factories.slot<MediaService>() = [] {
    return ServiceEntry<MediaService>::of(std::make_shared<PlaceholderMediaService>());
  };
  factories.slot<LaserPointerService>() = [] {
    return ServiceEntry<LaserPointerService>::of(std::make_shared<PlaceholderLaserPointerService>());
  };
  factories.slot<ControllerService>() = [] {
    return ServiceEntry<ControllerService>::of(
        std::make_shared<TheControllerService>(std::make_shared<TheControllerFactory>()));
  };
  factories.slot<DataModelService>() = [] {
    return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
  };
  factories.slot<EnhancedLoggingService>() = [] {
    return ServiceEntry<EnhancedLoggingService>::of(std::make_shared<PlaceholderEnhancedLoggingService>());
  };
  factories.slot<FileTransferService>() = [] {
    return ServiceEntry<FileTransferService>::of(std::make_shared<PlaceholderFileTransferService>());
  };
  factories.slot<AccessibilityService>() = [] {
    TheAccessibilityService::Options options;
    options.screenReaderOverride = TheAccessibilityService::environmentOverride();
    if (!options.screenReaderOverride)
      options.bus = platform::ipc::sharedSessionBus();
    options.announcer = std::make_shared<QtAccessibilityAnnouncer>();
    return ServiceEntry<AccessibilityService>::of(
        std::make_shared<TheAccessibilityService>(std::move(options)));
  };
  return factories;
}

void installCoreServices() {
  TheServices::installSharedFactories(coreServiceFactories());
}

}  // namespace orvanta
