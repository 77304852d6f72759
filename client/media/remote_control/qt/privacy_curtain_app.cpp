#include "client/media/remote_control/qt/privacy_curtain_app.h"

#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/text/localized.h"
#include "client/logging/logging.h"
#include "client/media/remote_control/qt/privacy_curtain_window_qt.h"
#include "platform/input/physical_input_grab.h"

namespace orvanta {

std::shared_ptr<PrivacyCurtainAttachment> attachPrivacyCurtain(const std::shared_ptr<Services>& services) {
  std::shared_ptr<platform::PhysicalInputGrab> grab = platform::makeX11PhysicalInputGrab();
  if (!grab)
    Logging::shared().logger().error("PrivacyCurtainPC",
                                     "No input grab: the curtain will not block local input");
  PrivacyCurtainViewManager::Links links;
  links.createWindow = [](const StreamingDisplay&) -> std::unique_ptr<PrivacyCurtainWindow> {
    return std::make_unique<PrivacyCurtainWindowQt>(defaultCurtainColors());
  };
  links.localized = [](const std::string& key) { return localized(key); };
  return PrivacyCurtainAttachment::attach(services, PrivacyCurtainAttachment::Options{
                                                        .links = std::move(links),
                                                        .grab = std::move(grab),
                                                        .mainExecutor = mainThreadExecutor(),
                                                        .hotKeys = nullptr,
                                                        .excludeFromCaptures = true,
                                                    });
}

}  // namespace orvanta
