#include "client/app/program_composition.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "client/backend/logging/backend_logging_delegate.h"
#include "client/config/command_line_arguments.h"
#include "client/control/event_sources.h"
#include "client/framework/models/branding_theme.h"
#include "client/framework/qt/qt_main_queue.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/screens/screens.h"
#include "client/framework/services/controller_service.h"
#include "client/logging/logging.h"
#include "client/media/display_change_event_source.h"
#include "client/media/input/ovio.h"
#include "client/media/input/qt/clipboard_text_setter.h"
#include "client/network/network_monitor.h"
#include "client/ui/dialogs/accessibility_service.h"
#include "client/ui/foundation/branding_cache.h"
#include "client/ui/foundation/ov_colors.h"
#include "client/ui/foundation/qt/ov_palette.h"
#include "client/ui/foundation/qt/ov_theme.h"
#include "platform/input/input_injector.h"
#include "platform/text/text_picture.h"
#include "platform/x11/display_configuration.h"
#include "platform/x11/display_list.h"

namespace orvanta {

namespace {

// Brief-log lines spoken through the accessibility service of the program's registry; nothing before the
// registry exists.
class RegistryBriefLogAnnouncer final : public BriefLogAnnouncer {
 public:
  void announce(const std::string& text) override {
    auto registry = TheServices::sharedIfCreated();
    if (auto accessibility = registry ? registry->accessibility() : nullptr)
      accessibility->announce(text, AnnouncementKind::voiceOver);
  }
};

// The theme's palette as of the last change, for the capturing thread: the theme itself lives on the main
// thread, and a palette never changes once made.
class PaletteForCapture final {
 public:
  // Made on the main thread, following the shared theme from then on.
  static std::shared_ptr<PaletteForCapture> followingTheTheme() {
    static std::shared_ptr<PaletteForCapture> shared = [] {
      auto palette = std::make_shared<PaletteForCapture>();
      OVTheme& theme = OVTheme::shared();
      palette->set(theme.colors()->colors());
      QObject::connect(&theme, &OVTheme::colorsChanged, &theme,
                       [palette] { palette->set(OVTheme::shared().colors()->colors()); });
      return palette;
    }();
    return shared;
  }

  std::shared_ptr<const OVColors> colors() const {
    std::lock_guard lock(mutex_);
    return colors_;
  }

 private:
  void set(std::shared_ptr<const OVColors> colors) {
    std::lock_guard lock(mutex_);
    colors_ = std::move(colors);
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const OVColors> colors_;
};

platform::Rgba rgbaOf(const ColorValue& colour) {
  return {static_cast<uint8_t>(ColorValue::channelTo8Bit(colour.red)),
          static_cast<uint8_t>(ColorValue::channelTo8Bit(colour.green)),
          static_cast<uint8_t>(ColorValue::channelTo8Bit(colour.blue)),
          static_cast<uint8_t>(ColorValue::channelTo8Bit(colour.alpha))};
}

}  // namespace

void attachProgramLogOutputs() {
  auto& logging = Logging::shared();
  if (!logging.backendOutputDelegate())
    logging.setBackendOutputDelegate(
        std::make_shared<BackendLoggingDelegate>(BackendLoggingDelegate::programSources(
            [] { return std::shared_ptr<Services>(TheServices::sharedIfCreated()); },
            NetworkMonitor::shared())));
  logging.setBriefLogAnnouncer(std::make_shared<RegistryBriefLogAnnouncer>());
}

void configureProcessWideParts() {
  // The process's one main queue lives as long as the process.
  DisplayChangeEventSource::configureShared({
      .monitor = std::shared_ptr<platform::DisplayConfigurationMonitor>(
          platform::makeX11DisplayConfigurationMonitor()),
      .mainQueue = std::shared_ptr<MainQueue>(&QtMainQueue::shared(), [](MainQueue*) {}),
  });

  OVIO::Dependencies input;
  // On a Wayland session injected input would reach only the windows of its XWayland, not what the
  // technician asked for: none is injected there.
  if (desktopScreenReachable())
    input.injector = platform::makeX11InputInjector();
  else
    Logging::shared().logger().error("OVIO", "A Wayland session: remote input is dropped, not injected.");
  input.displays = platform::makeX11DisplayList();
  if (!input.injector && desktopScreenReachable())
    Logging::shared().logger().error("OVIO", "No X server to inject input into: remote input is dropped.");
  // In the login window and on a locked screen nobody could take the pasted text off the clipboard safely.
  const bool loginWindowRun =
      CommandLineArguments::shared().runLocationKind() == RunLocationKind::installedRootRun;
  input.typesInsteadOfPasting = [loginWindowRun] { return loginWindowRun || OVUtil::isScreenLocked(); };
  input.setClipboardText = qtClipboardTextSetter();
  OVIO::install(std::make_shared<OVIO>(std::move(input)));

  // A display that could not be captured shows the theme's danger colour and says so, in the text size a
  // thumbnail still shows legibly (a fifth of its height).
  OVScreenPlatform::update([palette = PaletteForCapture::followingTheTheme()](OVScreenPlatform& screens) {
    screens.failedCapturePicture = [palette](int width, int height, const std::string& text) {
      platform::Image picture;
      const auto colors = palette->colors();
      if (!colors)
        return picture;
      auto pixels =
          platform::drawCentredText(text, width, height, rgbaOf(colors->onWindowDanger),
                                    platform::Rgba{0xff, 0xff, 0xff, 0xff}, static_cast<int>(0.2 * height));
      if (pixels.empty())
        return picture;
      picture.width = width;
      picture.height = height;
      picture.rgba = std::move(pixels);
      return picture;
    };
  });
}

void applyCachedBranding(BrandingCache& cache, OVTheme& theme) {
  if (auto cached = cache.cachedTheme()) {
    Logging::shared().logger().info("AppDelegate", "Branding: the cached brand is applied");
    theme.applyBranding(*cached);
  }
}

void applySessionBranding(const BrandingTheme& theme) {
  OVTheme::shared().applyBranding(theme);
  if (!theme.isEmpty())
    BrandingCache::shared().save(theme);
}

std::shared_ptr<EventSources> makeProgramEventSources(const std::shared_ptr<Services>& services) {
  auto controllers = services ? services->controller() : nullptr;
  return std::make_shared<EventSources>(controllers ? controllers->eventDispatch() : nullptr);
}

}  // namespace orvanta
