#include "client/collaboration/chat_controller.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace orvanta {

namespace {

// The text cut to `limit` bytes without splitting a UTF-8 sequence.
void cutText(std::string& text, std::size_t limit) {
  if (text.size() <= limit)
    return;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
}

}  // namespace

ChatControllerBase::Result reduceChat(const ChatModel& model, const ChatControllerBase::Event& event) {
  using Result = ChatControllerBase::Result;
  switch (event.value.index()) {
    case 0: {
      const auto& send = std::get<ChatUserEvent::AddClientMessage>(std::get<0>(event.value).value);
      return Result::effectsOnly({ChatEffect{ChatEffect::SendMessage{send.message}}});
    }
    case 1: {
      const auto& feedback = std::get<1>(event.value);
      ChatModel next;
      if (const auto* insert = std::get_if<ChatEffectsFeedbackEvent::InsertAgentMessage>(&feedback.value)) {
        ChatMessage message = insert->message;
        cutText(message.value.message, ChatModel::kMaximumMessageLength);
        next.messages = model.messages.appending(std::move(message), ChatModel::kMaximumMessages);
      }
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

// Both are queued without waiting (in order, on the loop's thread): the channel calls them on the socket's
// queue, which a technician sending a flood of messages must not hold up for every other channel.
void ChatController::clear() {
  dispatchEvent(ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::Clear{}});
}

void ChatController::insertAgentMessage(const ChatMessage& message) {
  dispatchEvent(ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{message}});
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
