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
#include "client/transport/channels/info_log_channel.h"
#include "client/transport/communication_service.h"

namespace orvanta {

namespace {

constexpr std::string_view kComponent = "PrivacyCurtainPC";
// Escape, with the modifier that stands for Super here.
constexpr uint32_t kEscapeKeyCode = 53;

}  // namespace

std::shared_ptr<PrivacyCurtainAttachment> PrivacyCurtainAttachment::attach(
    const std::shared_ptr<Services>& services,
    Options options) {
  auto& logger = Logging::shared().logger();
  logger.debug(kComponent, "setup on Main Thread");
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
      if (communication)
        communication->channel<InfoLogChannel>()->logTranscript(line);
    };
  const auto dismiss = links.dismiss;
  attachment->manager_ =
      std::make_shared<PrivacyCurtainViewManager>(std::move(links), std::move(options.grab));
  if (options.excludeFromCaptures)
    installCurtainCaptureExclusion(attachment->manager_);

  auto models = services ? services->dataModel() : nullptr;
  if (!models) {
    logger.error(kComponent, "No data-model service: the privacy curtain follows nothing");
    return attachment;
  }
  if (auto streaming = models->model<StreamingModel>()) {
    attachment->manager_->updatePrivacyCurtains(streaming->displays);
    attachment->excludeNewWindows();
  }

  // While the curtain is on, its input grab sees this key first and dismisses the same way.
  attachment->hotKey_ = std::make_unique<HotKey>(KeyCombo{kEscapeKeyCode, KeyCombo::commandKey}, dismiss,
                                                 nullptr, options.hotKeys);

  const std::weak_ptr<PrivacyCurtainViewManager> manager = attachment->manager_;
  const std::weak_ptr<PrivacyCurtainAttachment> weakAttachment = attachment;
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
    logger.error(kComponent, "No remote-control model: the privacy curtain never shows");
  }
  if (auto streaming = models->modelPublisher<StreamingModel>()) {
    streaming->map([](const StreamingModel& model) { return model.displays; })
        .dropFirst()
        .receiveOn(options.mainExecutor)
        .sink([manager, weakAttachment](const std::vector<StreamingDisplay>& displays) {
          if (auto held = manager.lock())
            held->updatePrivacyCurtains(displays);
          if (auto owner = weakAttachment.lock())
            owner->excludeNewWindows();
        })
        .store(attachment->observers_);
  } else {
    logger.error(kComponent, "No streaming model: the privacy curtains do not follow the displays");
  }
  return attachment;
}

void PrivacyCurtainAttachment::excludeNewWindows() {
  auto services = services_.lock();
  auto media = services ? services->media() : nullptr;
  if (!media || !manager_)
    return;
  for (uint32_t id : manager_->windowIDs()) {
    if (id != 0 && excluded_.insert(id).second)
      media->excludeWindow(id);
  }
}

PrivacyCurtainAttachment::~PrivacyCurtainAttachment() {
  // The subscriptions first, so that nothing reaches the manager while it goes.
  observers_.clear();
  hotKey_.reset();
}

}  // namespace orvanta
