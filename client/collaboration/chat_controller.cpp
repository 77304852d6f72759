#include "client/collaboration/chat_controller.h"

#include <utility>

namespace orvanta {

ChatControllerBase::Result reduceChat(const ChatModel& model, const ChatControllerBase::Event& event) {
  using Result = ChatControllerBase::Result;
  switch (event.value.index()) {
    case 0: {
      const auto& send = std::get<ChatUserEvent::AddClientMessage>(std::get<0>(event.value).value);
      return Result::effectsOnly({ChatEffect{ChatEffect::SendMessage{send.message}}});
    }
    case 1: {
      const auto& feedback = std::get<1>(event.value);
      ChatModel next = model;
      if (const auto* insert = std::get_if<ChatEffectsFeedbackEvent::InsertAgentMessage>(&feedback.value))
        next.messages.push_back(insert->message);
      else
        next.messages.clear();
      return Result::next(std::move(next));
    }
  }
  return {};
}

ChatController::ChatController(ConstructionKey key, Options options)
    : ChatControllerBase(key, &reduceChat), options_(std::move(options)) {}

void ChatController::start() {
  if (options_.chatChannel)
    options_.chatChannel->setChatDelegate(weakSelf<ChatController>());
}

void ChatController::clear() {
  dispatchEventSync(ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::Clear{}});
}

void ChatController::insertAgentMessage(const ChatMessage& message) {
  dispatchEventSync(ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{message}});
}

EffectRouter<ChatEffect> ChatController::effectRouter() {
  EffectRouter<ChatEffect> router;
  router.on<ChatEffect::SendMessage>([chat = options_.chatChannel, chatInfo = options_.chatInfoChannel](
                                         const ChatEffect::SendMessage& send) {
    // The technician sees the user idle before the message arrives.
    if (chatInfo)
      chatInfo->notifyStopTypingBeforeSend();
    if (chat)
      chat->sendMessage(send.message);
  });
  return router;
}

}  // namespace orvanta
