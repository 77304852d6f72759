// What `main` builds, built through the same calls: the log outputs, the process-wide parts, the shared registry
// of the installed factories with its controllers, the event sources and the application shape's curtain. Each
// slot must hold the production class, and no hook the running client depends on may be left empty.
#include "client/app/program_composition.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "client/app/application_lifecycle_delegate.h"

#include "client/backend/proxy/proxy_resolver.h"
#include "client/backend/the_backend_service.h"
#include "client/collaboration/chat_controller.h"
#include "client/collaboration/chat_info_controller.h"
#include "client/collaboration/enhanced_logging_controller.h"
#include "client/collaboration/laser_pointer_controller.h"
#include "client/collaboration/the_enhanced_logging_service.h"
#include "client/collaboration/whiteboard_controller.h"
#include "client/commandagent/ai_agent_controller.h"
#include "client/config/command_line_arguments.h"
#include "client/app/core_services.h"
#include "client/app/initial_session_code_provider.h"
#include "client/control/application/app_controller.h"
#include "client/control/client/client_controller.h"
#include "client/control/event_sources.h"
#include "client/ipc/the_inter_process_communication_service.h"
#include "client/control/network_event_source.h"
#include "client/control/session/session_controller.h"
#include "client/control/state/state_controller.h"
#include "client/filetransfer/file_transfer_controller.h"
#include "client/filetransfer/the_file_transfer_service.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/services/service_base.h"
#include "client/framework/storage/the_storage_service.h"
#include "client/framework/system/build_info.h"
#include "client/backend/logging/backend_logging_delegate.h"
#include "client/logging/logging.h"
#include "client/metrics/metrics_controller.h"
#include "client/media/display_change_event_source.h"
#include "client/media/input/ovio.h"
#include "client/media/remote_control/privacy_curtain_attachment.h"
#include "client/media/remote_control/qt/privacy_curtain_app.h"
#include "client/media/remote_control/remote_control_controller.h"
#include "client/media/streaming/streaming_controller.h"
#include "client/media/the_media_service.h"
#include "client/transport/loop/transport_controller.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "client/transport/the_transport_services.h"
#include "client/ui/collaboration/qt/the_laser_pointer_service.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "client/notifications/notifications_controller.h"
#include "client/ui/dialogs/the_accessibility_service.h"
#include "client/ui/foundation/branding_cache.h"
#include "client/framework/models/branding_theme.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

// The program's application object: offscreen, as the views need no screen here.
QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "program_composition_test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return *app;
}

template <typename Concrete, typename Held>
bool is(const std::shared_ptr<Held>& held) {
  return std::dynamic_pointer_cast<Concrete>(held) != nullptr;
}

struct Slot {
  std::string name;
  bool production;
};

struct Hook {
  std::string name;
  bool set;
};

class ProgramCompositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    // As main: outputs first, then the process-wide parts, then the registry of the installed factories.
    attachProgramLogOutputs();
    configureProcessWideParts();
    installCoreServices();
    registry_ = TheServices::shared();
    ASSERT_NE(registry_, nullptr);
    controllers_ = std::dynamic_pointer_cast<TheControllerService>(registry_->controller());
    ASSERT_NE(controllers_, nullptr);
    sources_ = makeProgramEventSources(registry_);
  }

  void TearDown() override {
    sources_.reset();
    registry_->dispose();
  }

  template <typename Controller>
  std::shared_ptr<Controller> controller(ControllerKind kind) {
    return std::dynamic_pointer_cast<Controller>(controllers_->controller(kind));
  }

  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<TheControllerService> controllers_;
  std::shared_ptr<EventSources> sources_;
};

TEST_F(ProgramCompositionTest, EverySlotHoldsTheProductionClass) {
  const auto transport = registry_->transport();
  ASSERT_NE(transport, nullptr);
  const std::vector<Slot> services = {
      {"storage", is<TheStorageService>(registry_->storage())},
      {"transport", is<TheTransportServices>(transport)},
      {"socket", is<TheSocketService>(transport->socket())},
      {"back end", is<TheBackendService>(transport->backend())},
      {"communication", is<TheCommunicationService>(registry_->communication())},
      {"inter-process", is<TheInterProcessCommunicationService>(registry_->interProcessCommunication())},
      {"media", is<TheMediaService>(registry_->media())},
      {"laser pointer", is<TheLaserPointerService>(registry_->laserPointer())},
      {"controllers", is<TheControllerService>(registry_->controller())},
      {"data model", is<TheDataModelService>(registry_->dataModel())},
      {"enhanced logging", is<TheEnhancedLoggingService>(registry_->enhancedLogging())},
      {"file transfer", is<TheFileTransferService>(registry_->fileTransfer())},
      {"accessibility", is<TheAccessibilityService>(registry_->accessibility())},
  };
  for (const auto& slot : services)
    EXPECT_TRUE(slot.production) << slot.name;

  const std::vector<Slot> loops = {
      {"file transfer", is<FileTransferController>(controllers_->controller(ControllerKind::fileTransfer))},
      {"streaming", is<StreamingController>(controllers_->controller(ControllerKind::streaming))},
      {"transport", is<TransportController>(controllers_->controller(ControllerKind::transport))},
      {"remote control",
       is<RemoteControlController>(controllers_->controller(ControllerKind::remoteControl))},
      {"laser pointer", is<LaserPointerController>(controllers_->controller(ControllerKind::laserPointer))},
      {"whiteboard", is<WhiteboardController>(controllers_->controller(ControllerKind::whiteboard))},
      {"session", is<SessionController>(controllers_->controller(ControllerKind::session))},
      {"chat info", is<ChatInfoController>(controllers_->controller(ControllerKind::chatInfo))},
      {"chat", is<ChatController>(controllers_->controller(ControllerKind::chat))},
      {"client", is<ClientController>(controllers_->controller(ControllerKind::client))},
      {"notifications", is<NotificationsController>(controllers_->controller(ControllerKind::notifications))},
      {"state", is<StateController>(controllers_->controller(ControllerKind::state))},
      {"application", is<AppController>(controllers_->controller(ControllerKind::app))},
      {"enhanced logging",
       is<EnhancedLoggingController>(controllers_->controller(ControllerKind::enhancedLogging))},
      {"diagnostic agent", is<AIAgentController>(controllers_->controller(ControllerKind::aiAgent))},
      {"metrics", is<MetricsController>(controllers_->controller(ControllerKind::metrics))},
  };
  for (const auto& loop : loops)
    EXPECT_TRUE(loop.production) << loop.name;

  // The network source, then the display-change source, both posting to the registry's loops.
  ASSERT_NE(sources_, nullptr);
  ASSERT_EQ(sources_->sources().size(), 2u);
  EXPECT_TRUE(is<NetworkEventSource>(sources_->sources()[0]));
  EXPECT_EQ(sources_->sources()[1], DisplayChangeEventSource::shared());
  for (const auto& source : sources_->sources())
    EXPECT_EQ(source->eventDispatcher(), registry_->controller()->eventDispatch());
}

TEST_F(ProgramCompositionTest, NoHookTheRunningClientNeedsIsEmpty) {
  // The hooks as they stand once the lifecycle delegate has configured the services at start, as main builds
  // it: that step sets some of them again, and a hook the factory set can be lost there. The run is the login
  // window's copy, whose hooks differ most from a user's run.
  const std::string installed = BuildInfo::main().programFolder + "/bin/Orvanta";
  CommandLineArguments loginWindowRun({installed, "code=654321", "-prelogin"}, "root", installed);
  ASSERT_EQ(loginWindowRun.runLocationKind(), RunLocationKind::installedRootRun);
  ApplicationLifecycleDelegate::Dependencies lifecycle;
  lifecycle.services = registry_;
  lifecycle.arguments = &loginWindowRun;
  lifecycle.mainQueue = &QtMainQueue::shared();
  auto lifecycleDelegate = ApplicationLifecycleDelegate::create(std::move(lifecycle));
  lifecycleDelegate->configureServices();
  auto client = controller<ClientController>(ControllerKind::client);
  ASSERT_NE(client, nullptr);
  auto expiration =
      std::dynamic_pointer_cast<PKGSessionExpirationHandler>(client->sessionExpirationHandler());

  auto media = std::dynamic_pointer_cast<TheMediaService>(registry_->media());
  ASSERT_NE(media, nullptr);
  auto transport = controller<TransportController>(ControllerKind::transport);
  ASSERT_NE(transport, nullptr);
  ASSERT_NE(transport->proxyManager(), nullptr);
  auto session = controller<SessionController>(ControllerKind::session);
  ASSERT_NE(session, nullptr);
  auto remoteControl = controller<RemoteControlController>(ControllerKind::remoteControl);
  ASSERT_NE(remoteControl, nullptr);
  auto fileTransfer = controller<FileTransferController>(ControllerKind::fileTransfer);
  ASSERT_NE(fileTransfer, nullptr);
  const auto& input = OVIO::shared()->dependencies();
  // The curtain as the application shape attaches it, on the main thread.
  auto curtain = attachPrivacyCurtain(registry_);
  ASSERT_NE(curtain, nullptr);

  const std::vector<Hook> hooks = {
      {"display changes reach the streaming loop", DisplayChangeEventSource::shared() != nullptr},
      {"proxies: the machine's settings", is<ProxyResolver>(transport->proxyManager()->resolver())},
      {"proxies: credentials kept for the next run",
       transport->proxyManager()->proxyCredentialsStorage().secretStore() != nullptr},
      {"media: proxy source", media->proxySource() != nullptr},
      {"paste: clipboard", static_cast<bool>(input.setClipboardText)},
      {"paste: typed in the login window and on a locked screen",
       static_cast<bool>(input.typesInsteadOfPasting)},
      {"media: the user's pause pauses the session", static_cast<bool>(media->parts().sendPauseSession)},
      {"media: termination after a capture issue", static_cast<bool>(media->parts().requestTermination)},
      {"session: branding", static_cast<bool>(session->options().applyBranding)},
      {"logging: back-end upload", is<BackendLoggingDelegate>(Logging::shared().backendOutputDelegate())},
      {"remote shell on rc", remoteControl->shellEnvironment().shell != nullptr},
      {"remote shell records", !remoteControl->shellEnvironment().enhancedLogging.expired()},
      {"curtain: texts", static_cast<bool>(curtain->manager()->links().localized)},
      {"screens: the picture of a failed capture says so",
       OVScreenPlatform::current()->failedCapturePicture &&
           OVScreenPlatform::current()->failedCapturePicture(400, 250, "Screen capture failed").valid()},
      {"file transfer: state-change metrics", !fileTransfer->dependencies().services.expired()},
      {"client: an ended code's relaunch file and login-window unit go",
       expiration != nullptr && expiration->removesLoginWindowStep()},
  };
  for (const auto& hook : hooks)
    EXPECT_TRUE(hook.set) << hook.name;
}

// Records what the screen reader is told.
class RecordingAccessibility final : public ServiceBase, public AccessibilityService {
 public:
  bool isScreenReaderEnabled() const override { return true; }
  bool isFullKeyboardAccessEnabled() const override { return true; }
  void announce(const std::string& text) override {
    std::lock_guard lock(mutex_);
    spoken_.push_back(text);
  }
  std::shared_ptr<void> observeScreenReader(std::function<void(bool)>) override { return nullptr; }
  std::vector<std::string> spoken() {
    std::lock_guard lock(mutex_);
    return spoken_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> spoken_;
};

TEST_F(ProgramCompositionTest, BriefLogEventsThatAreAnnouncedReachTheRegistrysAccessibilityService) {
  auto accessibility = std::make_shared<RecordingAccessibility>();
  registry_->set(ServiceEntry<AccessibilityService>::of(accessibility));
  Logging::shared().logBrief("Technician joined", true);
  Logging::shared().logBrief("Screen changed", false);
  EXPECT_EQ(accessibility->spoken(), std::vector<std::string>{"Technician joined"});
}

TEST_F(ProgramCompositionTest, ATechniciansFrameRateReachesTheMediaService) {
  auto streaming = controller<StreamingController>(ControllerKind::streaming);
  ASSERT_NE(streaming, nullptr);
  streaming->didChangeFPS(24);
  EXPECT_EQ(registry_->media()->frameRate(), 24);
  EXPECT_TRUE(test::eventually([&] { return streaming->model().fps == 24; }));
}

TEST_F(ProgramCompositionTest, ASessionsBrandReachesTheThemeAndTheNextStart) {
  auto session = controller<SessionController>(ControllerKind::session);
  ASSERT_NE(session, nullptr);
  BrandingTheme brand;
  brand.appName = "Acme Help";
  brand.brandColorHex = "#1f6feb";
  brand.accentColorHex = "#f78166";
  session->options().applyBranding(brand);
  EXPECT_EQ(OVTheme::shared().appName(), QStringLiteral("Acme Help"));
  EXPECT_NE(OVTheme::shared().colors(), OVTheme::shared().defaultColors());
  EXPECT_EQ(BrandingCache::shared().cachedTheme(), brand);

  // The next start reads the file the session left.
  ASSERT_TRUE(BrandingCache::shared().fileURL().has_value());
  BrandingCache nextStart(BrandingCache::shared().fileURL());
  OVTheme nextTheme(nullptr);
  applyCachedBranding(nextStart, nextTheme);
  EXPECT_EQ(nextTheme.appName(), QStringLiteral("Acme Help"));
  EXPECT_NE(nextTheme.colors(), nextTheme.defaultColors());
}

}  // namespace
}  // namespace orvanta
