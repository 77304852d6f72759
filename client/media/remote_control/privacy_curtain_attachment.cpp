#include "client/media/remote_control/privacy_curtain_attachment.h"

#include <utility>

#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/logging/logging.h"
#include "client/media/events/remote_control_events.h"
#include "client/media/events/remote_control_model.h"
#include "client/media/events/streaming_model.h"
#include "client/media/input/hot_key.h"
#include "client/media/input/hot_keys_controller.h"
#include "client/media/media_service.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/info_log_channel.h"

namespace orvanta {

namespace {

constexpr std::string_view kPrivacyCurtainAttachmentComponent = "PrivacyCurtainPC";
// Escape, with the modifier that stands for Super here.
constexpr uint32_t kEscapeKeyCode = 53;

}  // namespace

std::shared_ptr<PrivacyCurtainAttachment> PrivacyCurtainAttachment::attach(
    const std::shared_ptr<Services>& services,
    Options options) {
  auto& logger = Logging::shared().logger();
  logger.debug(kPrivacyCurtainAttachmentComponent, "setup on Main Thread");
  std::shared_ptr<PrivacyCurtainAttachment> attachment(new PrivacyCurtainAttachment());
  attachment->services_ = services;
  const std::weak_ptr<Services> registry = services;
  PrivacyCurtainViewManager::Links& links = options.links;
  if (!links.dismiss)
    links.dismiss = [registry] {
      auto held = registry.lock();
      auto controllers = held ? held->controller() : nullptr;
      auto dispatch = controllers ? controllers->eventDispatch() : nullptr;
      if (dispatch)
        dispatch->sendAsync(RemoteControlUserEvent{RemoteControlUserEvent::StopPrivacyCurtain{}});
    };
  if (!links.logTranscript)
    links.logTranscript = [registry](const std::string& line) {
      auto held = registry.lock();
      auto communication = held ? held->communication() : nullptr;
      // A curtain that goes as the session ends can come after the end dropped the channels.
      if (auto infoLog = communication ? communication->findChannel<InfoLogChannel>() : nullptr)
        infoLog->logTranscript(line);
    };
  // Each window is left out of a running stream the moment it exists: the manager shows a window it makes
  // while the curtain is on before returning, and a capture between the two would send the curtain.
  const std::weak_ptr<PrivacyCurtainAttachment> weakAttachment = attachment;
  links.createWindow = [create = std::move(links.createWindow), weakAttachment](
                           const StreamingDisplay& display) -> std::unique_ptr<PrivacyCurtainWindow> {
    auto window = create ? create(display) : nullptr;
    if (auto owner = weakAttachment.lock(); owner && window)
      owner->excludeFromStream(window->windowID());
    return window;
  };
  const auto dismiss = links.dismiss;
  attachment->manager_ =
      std::make_shared<PrivacyCurtainViewManager>(std::move(links), std::move(options.grab));
  if (options.excludeFromCaptures)
    installCurtainCaptureExclusion(attachment->manager_);

  auto models = services ? services->dataModel() : nullptr;
  if (!models) {
    logger.error(kPrivacyCurtainAttachmentComponent,
                 "No data-model service: the privacy curtain follows nothing");
    return attachment;
  }
  if (auto streaming = models->model<StreamingModel>())
    attachment->manager_->updatePrivacyCurtains(streaming->displays);

  // While the curtain is on, its input grab sees this key first and dismisses the same way.
  attachment->hotKey_ = std::make_unique<HotKey>(KeyCombo{kEscapeKeyCode, KeyCombo::commandKey}, dismiss,
                                                 nullptr, options.hotKeys);

  const std::weak_ptr<PrivacyCurtainViewManager> manager = attachment->manager_;
  if (auto remote = models->modelPublisher<RemoteControlModel>()) {
    remote->receiveOn(options.mainExecutor)
        .sink([manager](const RemoteControlModel& model) {
          auto held = manager.lock();
          if (!held)
            return;
          if (model.privacyCurtainOn)
            held->showPrivacyCurtain(model.requestor);
          else
            held->hidePrivacyCurtain();
        })
        .store(attachment->observers_);
  } else {
    logger.error(kPrivacyCurtainAttachmentComponent,
                 "No remote-control model: the privacy curtain never shows");
  }
  if (auto streaming = models->modelPublisher<StreamingModel>()) {
    streaming->map([](const StreamingModel& model) { return model.displays; })
        .dropFirst()
        .receiveOn(options.mainExecutor)
        .sink([manager](const std::vector<StreamingDisplay>& displays) {
          if (auto held = manager.lock())
            held->updatePrivacyCurtains(displays);
        })
        .store(attachment->observers_);
  } else {
    logger.error(kPrivacyCurtainAttachmentComponent,
                 "No streaming model: the privacy curtains do not follow the displays");
  }
  return attachment;
}

void PrivacyCurtainAttachment::excludeFromStream(uint32_t windowID) {
  if (windowID == 0 || !excluded_.insert(windowID).second)
    return;
  auto services = services_.lock();
  if (auto media = services ? services->media() : nullptr)
    media->excludeWindow(windowID);
}

PrivacyCurtainAttachment::~PrivacyCurtainAttachment() {
  // The subscriptions first, so that nothing reaches the manager while it goes.
  observers_.clear();
  hotKey_.reset();
}

}  // namespace orvanta
