#include "client/transport/channels/chat_info_channel.h"

#include <utility>
#include <vector>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

ApplicationLogger& chatInfoChannelLogger() {
  return Logging::shared().logger();
}

}  // namespace

ChatInfoChannel::ChatInfoChannel(std::weak_ptr<ServiceProvider> services,
                                 std::shared_ptr<Scheduler> scheduler)
    : Channel(ChannelName::ChatInfo, std::move(services)),
      scheduler_(scheduler ? std::move(scheduler) : Scheduler::system()),
      typingQueue_(std::make_shared<ThreadDispatchQueue>(kTypingQueueLabel)) {}

ChatInfoChannel::~ChatInfoChannel() {
  typingQueue_->sync([this] {
    typing_.workItem.cancel();
    alive_.reset();
  });
  typingQueue_->stop();
}

void ChatInfoChannel::pubEventHandler(const Json& data, const Ack& ack) {
  // The base keeps the channel's own debug line of every published event.
  Channel::pubEventHandler(data, ack);
  chatInfoChannelLogger().debug(kLogComponent, "Data from chat info: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  const auto value = data[1].find("value");
  if (value == data[1].end() || !value->is_object())
    return;
  processChatInfo(*value);
}

void ChatInfoChannel::processChatInfo(const Json& participants) {
  std::vector<ChatInfo> list;
  list.reserve(participants.size());
  for (const auto& entry : participants) {
    auto decoded = ChatInfo::fromJSON(entry);
    if (!decoded.value) {
      chatInfoChannelLogger().error(kLogComponent, "Error decoding server message: " + decoded.error);
      return;
    }
    list.push_back(std::move(*decoded.value));
  }
  if (auto delegate = chatInfoDelegate())
    delegate->updateChatInfo(list);
}

void ChatInfoChannel::notifyUserTyping() {
  typingQueue_->sync([this] {
    if (typing_.suppressed)
      return;
    typing_.workItem.cancel();
    if (typing_.status == UserStatus::idle) {
      typing_.status = UserStatus::active;
      chatInfoChannelLogger().debug(kLogComponent, "Notify user typing");
      sendStatus(UserStatus::active);
    }
    typing_.workItem =
        scheduler_->schedule(kStopTypingDelay, [queue = std::weak_ptr<ThreadDispatchQueue>(typingQueue_),
                                                alive = std::weak_ptr<bool>(alive_), this] {
          auto typingQueue = queue.lock();
          if (!typingQueue)
            return;
          // Runs after the channel's own teardown step at the latest, which resets `alive`.
          typingQueue->sync([this, &alive] {
            if (alive.lock())
              stopTypingOnQueue();
          });
        });
  });
}

void ChatInfoChannel::notifyUserStopTyping() {
  typingQueue_->sync([this] { stopTypingOnQueue(); });
}

void ChatInfoChannel::stopTypingOnQueue() {
  typing_.workItem.cancel();
  typing_.workItem = {};
  if (typing_.status != UserStatus::active)
    return;
  typing_.status = UserStatus::idle;
  chatInfoChannelLogger().debug(kLogComponent, "Notify user stop typing");
  sendStatus(UserStatus::idle);
}

void ChatInfoChannel::notifyStopTypingBeforeSend() {
  typingQueue_->sync([this] {
    typing_.suppressed = true;
    typing_.workItem.cancel();
    typing_.workItem = {};
    typing_.status = UserStatus::idle;
    chatInfoChannelLogger().debug(kLogComponent, "Notify user stop typing before message send");
    sendStatus(UserStatus::idle);
  });
}

void ChatInfoChannel::enableTypingNotifications() {
  typingQueue_->sync([this] { typing_.suppressed = false; });
}

ChatInfoChannel::UserStatus ChatInfoChannel::status() const {
  return typingQueue_->sync([this] { return typing_.status; }).value_or(UserStatus::idle);
}

bool ChatInfoChannel::suppressTypingNotifications() const {
  return typingQueue_->sync([this] { return typing_.suppressed; }).value_or(false);
}

void ChatInfoChannel::sendStatus(UserStatus status) {
  command(std::nullopt, "chatActivityStatus", Json(std::string(wireText(status))), nullptr);
}

}  // namespace orvanta
