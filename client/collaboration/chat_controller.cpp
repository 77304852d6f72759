#include "client/collaboration/chat_controller.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kChatControllerComponent = "Chat Channel";

ApplicationLogger& chatControllerLogger() {
  return Logging::shared().logger();
}

// Ends a message that was cut, so the reader knows that more was sent than shows: an ellipsis.
constexpr std::string_view kCutMark = "\xe2\x80\xa6";

// A text longer than `limit` bytes cut so that, with the cut mark after it, it fits `limit`, without
// splitting a UTF-8 sequence.
void cutText(std::string& text, std::size_t limit) {
  if (text.size() <= limit)
    return;
  std::size_t end = limit - kCutMark.size();
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
  text += kCutMark;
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
      const auto append = [&model](ChatMessage message) {
        cutText(message.value.message, ChatModel::kMaximumMessageLength);
        ChatModel next;
        next.messages = model.messages.appending(std::move(message), ChatModel::kMaximumMessages);
        return Result::next(std::move(next));
      };
      if (const auto* insert = std::get_if<ChatEffectsFeedbackEvent::InsertAgentMessage>(&feedback.value))
        return append(insert->message);
      if (const auto* published =
              std::get_if<ChatEffectsFeedbackEvent::InsertPublishedMessage>(&feedback.value)) {
        auto decoded = ChatMessage::fromPublishedEvent(published->data);
        if (!decoded.value)
          return Result::effectsOnly({ChatEffect{ChatEffect::ReportUndecodable{std::move(decoded.error)}}});
        return append(std::move(*decoded.value));
      }
      if (const auto* batch =
              std::get_if<ChatEffectsFeedbackEvent::InsertPublishedMessages>(&feedback.value)) {
        std::vector<ChatMessage> added;
        std::vector<ChatEffect> effects;
        added.reserve(batch->data.size());
        for (const auto& text : batch->data) {
          auto decoded = ChatMessage::fromPublishedEvent(text);
          if (!decoded.value) {
            effects.push_back(ChatEffect{ChatEffect::ReportUndecodable{std::move(decoded.error)}});
            continue;
          }
          cutText(decoded.value->value.message, ChatModel::kMaximumMessageLength);
          added.push_back(std::move(*decoded.value));
        }
        if (added.empty())
          return Result::effectsOnly(std::move(effects));
        ChatModel next;
        next.messages = model.messages.appending(std::move(added), ChatModel::kMaximumMessages);
        return Result::next(std::move(next), std::move(effects));
      }
      return Result::next(ChatModel{});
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

// All are queued without waiting (in order, on the loop's thread): the channel calls them on the socket's
// queue, which a technician sending a flood of messages must not hold up for every other channel. Published
// messages that come one after another go to the loop together: the first queues a task that takes every one
// that joined it by the time it runs, so the loop decodes and adds them in one step (one transcript, one model
// for the views) instead of one per message. Anything else queued for the transcript closes the batch, so the
// order stays the order of the calls.
void ChatController::clear() {
  std::lock_guard guard(batches_->lock);
  batches_->open.reset();
  dispatchEvent(ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::Clear{}});
}

void ChatController::insertAgentMessage(const ChatMessage& message) {
  std::lock_guard guard(batches_->lock);
  batches_->open.reset();
  dispatchEvent(ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertAgentMessage{message}});
}

// Parsed on the loop's thread, in order with the rest of the transcript's changes.
void ChatController::insertPublishedMessage(std::string data) {
  std::lock_guard guard(batches_->lock);
  if (batches_->open && batches_->open->size() < kPublishedBatchLimit) {
    batches_->open->push_back(std::move(data));
    return;
  }
  auto batch = std::make_shared<std::vector<std::string>>();
  batch->push_back(std::move(data));
  batches_->open = batch;
  // Queued under the lock: a call on another thread cannot slip its event in front of this batch.
  dispatchQueue().async([weak = weakSelf<ChatController>(), batches = batches_, batch] {
    std::vector<std::string> taken;
    {
      std::lock_guard guard(batches->lock);
      if (batches->open == batch)
        batches->open.reset();
      taken = std::move(*batch);
    }
    // On the loop's own thread: handed to the loop at once, in this task's place in the queue.
    if (auto self = weak.lock())
      self->dispatchEventSync(
          ChatEffectsFeedbackEvent{ChatEffectsFeedbackEvent::InsertPublishedMessages{std::move(taken)}});
  });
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
  router.on<ChatEffect::ReportUndecodable>([](const ChatEffect::ReportUndecodable& report) {
    chatControllerLogger().error(kChatControllerComponent, "Error decoding server message: " + report.error);
  });
  return router;
}

}  // namespace orvanta
