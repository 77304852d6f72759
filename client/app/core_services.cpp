#include "client/app/core_services.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/app/the_controller_factory.h"
#include "client/backend/http/core_request_http_service.h"
#include "client/backend/the_backend_service.h"
#include "client/collaboration/dbus_recorder_connector.h"
#include "client/collaboration/the_enhanced_logging_service.h"
#include "client/config/command_line_arguments.h"
#include "client/control/application/application_termination.h"
#include "client/control/events/session_events.h"
#include "client/filetransfer/the_file_transfer_service.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/storage/client_configuration.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/ipc/the_inter_process_communication_service.h"
#include "client/logging/logging.h"
#include "client/media/input/uuid_string.h"
#include "client/media/media_bridge_links.h"
#include "client/media/the_media_service.h"
#include "client/transport/channels/info_log_channel.h"
#include "client/transport/channels/janus_channel.h"
#include "client/transport/channels/tiles_binary_channel.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "client/transport/the_transport_services.h"
#include "client/ui/collaboration/qt/the_laser_pointer_service.h"
#include "client/ui/dialogs/desktop_notification_center.h"
#include "client/ui/dialogs/the_accessibility_service.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "client/ui/foundation/qt/qt_accessibility_announcer.h"
#include "platform/awake/display_wake.h"
#include "platform/ipc/shared_session_bus.h"
#include "platform/media/media_stand_in.h"
#include "platform/media/qt/static_text_renderer_qt.h"
#include "platform/socketio/socket_io_client.h"
#include "platform/x11/display_list.h"
#include "platform/x11/screen_capturer.h"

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

// The activity recorder the configuration names, else the one installed with the client
// (<prefix>/bin/Orvanta beside <prefix>/libexec/orvanta/Kestrix).
std::string recorderExecutable() {
  if (const auto& configured = ClientConfiguration::shared().recorderExecutable)
    return *configured;
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return {};
  return (self.parent_path().parent_path() / "libexec" / "orvanta" / "Kestrix").lexically_normal().string();
}

std::shared_ptr<EnhancedLoggingService> makeEnhancedLoggingService() {
  return std::make_shared<TheEnhancedLoggingService>(
      std::make_shared<DbusRecorderConnector>(DbusRecorderConnector::Options{
          .bus = platform::ipc::sharedSessionBus(),
          .recorderExecutable = recorderExecutable(),
          .executableOf = nullptr,
          .uid = ::getuid(),
      }));
}

// The back end over the request core, with the pins and trust anchors of the client configuration.
std::shared_ptr<BackendService> makeBackendService() {
  auto core = std::make_shared<CoreRequestHTTPService>(
      CoreRequestHTTPService::optionsFrom(ClientConfiguration::shared()));
  return std::make_shared<TheBackendService>(std::move(core));
}

// Posts an event to the loop that takes it, through the shared registry's controller service.
template <typename Event>
void sendToLoops(Event event) {
  // The program's registry only: a test's registry never reaches it.
  auto registry = TheServices::sharedIfCreated();
  auto controllers = registry ? registry->controller() : nullptr;
  if (auto dispatch = controllers ? controllers->eventDispatch() : nullptr)
    dispatch->sendAsync(std::move(event));
}

// The session socket: one client per connection, its handlers on the serial "Socket Handler Queue", the
// stalled reset and the Live entrance limit on the main queue.
std::shared_ptr<SocketService> makeSocketService() {
  auto queue = std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  TheSocketService::Dependencies deps;
  deps.makeClient = [](platform::socketio::SocketIoOptions options) {
    return platform::socketio::SocketIoClient::create(std::move(options));
  };
  deps.socketQueue = [queue](std::function<void()> task) { queue->async(std::move(task)); };
  deps.mainQueue = QtMainQueue::shared().executor();
  deps.scheduler = Scheduler::system();
  deps.nowMilliseconds = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  deps.newConnectionId = newUuidString;
  // The session server is trusted as the back end is: the system's roots plus the configuration's own.
  deps.connectionOptions =
      [anchors = CoreRequestHTTPService::optionsFrom(ClientConfiguration::shared()).trustAnchorsPem] {
        platform::net::ConnectionOptions connection;
        connection.tls.extraTrustAnchorsPem = anchors;
        return connection;
      };
  deps.session.dismissRetrySession = [] {
    sendToLoops(SessionExternalEvent{SessionExternalEvent::DismissRetrySession{}});
  };
  deps.session.endSession = [] { sendToLoops(SessionExternalEvent{SessionExternalEvent::EndSession{}}); };
  deps.session.notify = [](NotificationsExternalEvent event) { sendToLoops(std::move(event)); };
  return std::make_shared<TheSocketService>(std::move(deps));
}

// The media bridge's channels: the session's channels of the shared registry, looked up at each call because
// the bridge is made before the communication service's channels exist.
class RegistryMediaChannels final : public MediaChannels {
 public:
  void sendSignalling(const std::string& name, const std::string& message) override {
    if (auto janus = typed<JanusChannel>())
      janus->sendChannelMessage(name, message);
  }

  void requestSet(const std::string& channel,
                  std::optional<std::string> key,
                  nlohmann::json value,
                  const std::string& source,
                  Acknowledgement completion) override {
    auto named = byWireName(channel);
    if (!named) {
      Logging::shared().logger().error("Media Service", "No channel \"" + channel + "\" for a request-set");
      if (completion)
        completion(std::nullopt);
      return;
    }
    named->requestSet(std::move(key), std::move(value), std::nullopt, source,
                      [completion = std::move(completion)](const platform::socketio::Json& items) {
                        if (completion)
                          completion(nlohmann::json(items));
                      });
  }

  bool sendTiles(std::vector<MediaTile> tiles, double width, double height) override {
    auto channel = typed<TilesBinaryChannel>();
    return channel && channel->sendTiles(std::move(tiles), width, height);
  }

  void logTranscript(const std::string& line) override {
    if (auto channel = typed<InfoLogChannel>())
      channel->logTranscript(line);
  }

 private:
  static std::shared_ptr<CommunicationService> communication() {
    auto registry = TheServices::sharedIfCreated();
    return registry ? registry->communication() : nullptr;
  }
  // Signalling answers and frames still on their way can come after the end of the session dropped the
  // channels: then there is none.
  template <NamedChannel T>
  static std::shared_ptr<T> typed() {
    auto service = communication();
    return service ? service->findChannel<T>("Media Service") : nullptr;
  }
  static std::shared_ptr<Channel> byWireName(const std::string& name) {
    auto service = communication();
    if (!service)
      return nullptr;
    for (const auto& candidate : service->channels()) {
      if (candidate && candidate->wireName() == name)
        return candidate;
    }
    return nullptr;
  }
};

// The display's sleep state through the desktop's screen saver and the X server.
class DesktopScreenSleep final : public ScreenSleep {
 public:
  bool wasWokenRecently(double seconds) override { return wake_->wasWokenRecently(seconds); }
  void wakeDisplay() override { wake_->wakeDisplay(); }

 private:
  std::shared_ptr<platform::awake::ScreenSaverDisplayWake> wake_ = platform::awake::makeDesktopDisplayWake();
};

// The media bridge over our own framework: the X server of $DISPLAY cut into JPEG tiles.
std::shared_ptr<MediaService> makeMediaService() {
  TheMediaService::Parts parts;
  parts.framework = std::make_shared<platform::MediaStandIn>(platform::MediaStandIn::Parts{
      std::shared_ptr<platform::ScreenCapturer>(platform::makeX11ScreenCapturer()),
      std::shared_ptr<platform::DisplayList>(platform::makeX11DisplayList()), nullptr, 256});
  parts.channels = std::make_shared<RegistryMediaChannels>();
  parts.screenSleep = std::make_shared<DesktopScreenSleep>();
  parts.textRenderer = std::shared_ptr<platform::StaticTextRenderer>(platform::makeQtStaticTextRenderer());
  // The process's one main queue lives as long as the process.
  parts.mainQueue = std::shared_ptr<MainQueue>(&QtMainQueue::shared(), [](MainQueue*) {});
  const auto& arguments = CommandLineArguments::shared();
  if (auto user = arguments.proxyUsername(), password = arguments.proxyPassword(); user && password)
    parts.commandLineProxyCredentials = MediaProxyCredentials{*user, *password};
  // Nobody in the login window, and nobody at a root run outside the agent's service, can fix a capture that
  // fails: the client ends instead of streaming a static picture for ever.
  parts.terminateOnCaptureIssue =
      arguments.hasArgument("-prelogin") || (::geteuid() == 0 && !arguments.isServiceRun());
  parts.requestTermination = [] {
    ApplicationTermination::request("the screen capture failed and this run ends on a capture issue");
  };
  // The user's pause in the capture's own controls pauses the session.
  parts.sendPauseSession = [] { sendToLoops(SessionExternalEvent{SessionExternalEvent::PauseSession{}}); };
  return std::make_shared<TheMediaService>(std::move(parts));
}

}  // namespace

ServiceFactories coreServiceFactories() {
  ServiceFactories factories;
  factories.slot<StorageService>() = [] {
    return ServiceEntry<StorageService>::of(
        std::make_shared<TheStorageService>("appStorage.json", "sessionStorage.json"));
  };
  factories.slot<TransportServices>() = [] {
    return ServiceEntry<TransportServices>::of(
        std::make_shared<TheTransportServices>(makeSocketService(), makeBackendService()));
  };
  factories.slot<CommunicationService>() = [] {
    return ServiceEntry<CommunicationService>::of(std::make_shared<TheCommunicationService>());
  };
  factories.slot<InterProcessCommunicationService>() = [] {
    return ServiceEntry<InterProcessCommunicationService>::of(makeInterProcessCommunicationService());
  };
  factories.slot<MediaService>() = [] { return ServiceEntry<MediaService>::of(makeMediaService()); };
  factories.slot<LaserPointerService>() = [] {
    return ServiceEntry<LaserPointerService>::of(std::make_shared<TheLaserPointerService>(
        TheLaserPointerService::Dependencies{.dataModel = nullptr, .mainQueue = QtMainQueue::shared()}));
  };
  factories.slot<ControllerService>() = [] {
    return ServiceEntry<ControllerService>::of(
        std::make_shared<TheControllerService>(std::make_shared<TheControllerFactory>()));
  };
  factories.slot<DataModelService>() = [] {
    return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
  };
  factories.slot<EnhancedLoggingService>() = [] {
    return ServiceEntry<EnhancedLoggingService>::of(makeEnhancedLoggingService());
  };
  factories.slot<FileTransferService>() = [] {
    TheFileTransferService::Options options;
    options.serviceRun = CommandLineArguments::shared().isServiceRun();
    return ServiceEntry<FileTransferService>::of(std::make_shared<TheFileTransferService>(options));
  };
  factories.slot<AccessibilityService>() = [] {
    TheAccessibilityService::Options options;
    options.screenReaderOverride = TheAccessibilityService::environmentOverride();
    if (!options.screenReaderOverride)
      options.bus = platform::ipc::sharedSessionBus();
    options.announcer = std::make_shared<QtAccessibilityAnnouncer>();
    options.mainQueue = &QtMainQueue::shared();
    options.notifications = std::make_shared<DesktopNotificationCenter>(
        platform::ipc::sharedSessionBus(), TheAccessibilityService::kProductName);
    // Read on the main queue, where the theme lives.
    options.appName = [] { return std::optional<std::string>(OVTheme::shared().appName().toStdString()); };
    return ServiceEntry<AccessibilityService>::of(
        std::make_shared<TheAccessibilityService>(std::move(options)));
  };
  return factories;
}

void installCoreServices() {
  TheServices::installSharedFactories(coreServiceFactories());
}

}  // namespace orvanta
