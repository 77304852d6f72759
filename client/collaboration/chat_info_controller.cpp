#include "client/collaboration/chat_info_controller.h"

#include <utility>

namespace orvanta {

ChatInfoControllerBase::Result reduceChatInfo(const ChatInfoModel& /*model*/,
                                              const ChatInfoControllerBase::Event& event) {
  using Result = ChatInfoControllerBase::Result;
  switch (event.value.index()) {
    case 0: {
      const auto& user = std::get<0>(event.value);
      if (std::holds_alternative<ChatInfoUserEvent::UserStartTyping>(user.value))
        return Result::effectsOnly({ChatInfoEffect{ChatInfoEffect::NotifyUserTyping{}}});
      // Nothing sends a stop today; it quiets typing like a send does.
      return Result::effectsOnly({ChatInfoEffect{ChatInfoEffect::PrepareForMessageSend{}}});
    }
    case 1: {
      const auto& update =
          std::get<ChatInfoEffectsFeedbackEvent::UpdateChatInfo>(std::get<1>(event.value).value);
      return Result::next(ChatInfoModel{update.list});
    }
  }
  return {};
}

ChatInfoController::ChatInfoController(ConstructionKey key, Options options)
    : ChatInfoControllerBase(key, &reduceChatInfo), options_(std::move(options)) {}

void ChatInfoController::start() {
  if (options_.chatInfo)
    options_.chatInfo->setChatInfoDelegate(weakSelf<ChatInfoController>());
}

void ChatInfoController::updateChatInfo(const std::vector<ChatInfo>& chatInfoList) {
  dispatchEventSync(ChatInfoEffectsFeedbackEvent{ChatInfoEffectsFeedbackEvent::UpdateChatInfo{chatInfoList}});
}

EffectRouter<ChatInfoEffect> ChatInfoController::effectRouter() {
  EffectRouter<ChatInfoEffect> router;
  auto chatInfo = options_.chatInfo;
  if (!chatInfo)
    return router;
  router.on<ChatInfoEffect::NotifyUserTyping>([chatInfo] { chatInfo->notifyUserTyping(); });
  router.on<ChatInfoEffect::CancelNotifyUserTyping>([chatInfo] { chatInfo->notifyUserStopTyping(); });
  router.on<ChatInfoEffect::PrepareForMessageSend>([chatInfo] { chatInfo->notifyStopTypingBeforeSend(); });
  return router;
}

}  // namespace orvanta
