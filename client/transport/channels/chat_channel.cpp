#include "client/transport/channels/chat_channel.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "client/framework/services/service_base.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/transport/channels/chat_info_channel.h"
#include "client/transport/channels/communication_service.h"

namespace orvanta {
namespace {

ApplicationLogger& chatChannelLogger() {
  return Logging::shared().logger();
}

// The sort key of a history item; items without a whole "ts" sort first and then fail to decode.
int64_t sortKey(const Channel::Json& item) {
  const auto found = item.find("ts");
  if (found != item.end() && found->is_number_integer() && !found->is_number_unsigned())
    return found->get<int64_t>();
  if (found != item.end() && found->is_number_unsigned())
    return INT64_MAX;
  return INT64_MIN;
}

}  // namespace

ChatChannel::ChatChannel(std::weak_ptr<ServiceProvider> services, std::shared_ptr<Scheduler> scheduler)
    : Channel(ChannelName::Chat, std::move(services)),
      scheduler_(scheduler ? std::move(scheduler) : Scheduler::system()) {}

ChatChannel::~ChatChannel() {
  std::lock_guard guard(retry_->mutex);
  retry_->alive = false;
  retry_->timer.cancel();
}

void ChatChannel::childSubscribeHandler(const Json& data) {
  chatChannelLogger().debug(kLogComponent, "childSubscribeHandler: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  const auto shared = data[1].find("sharedData");
  if (shared == data[1].end() || !shared->is_object())
    return;
  for (const auto& item : *shared) {
    if (!item.is_object())
      return;
  }
  processSharedData(*shared);
}

void ChatChannel::pubEventHandler(const Json& data, const Ack& ack) {
  // The base keeps the channel's own debug line of every published event.
  Channel::pubEventHandler(data, ack);
  if (chatChannelLogger().isEnabled(LoggerVerbosity::debug))
    chatChannelLogger().debug(kLogComponent, "Data from chat: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  processMessage(data[1]);
}

void ChatChannel::unparsedPubEventHandler(const std::string& data, const Ack& /*ack*/) {
  if (chatChannelLogger().isEnabled(LoggerVerbosity::debug))
    chatChannelLogger().debug(kLogComponent, "Data from chat: " + data);
  if (auto delegate = chatDelegate())
    delegate->insertPublishedMessage(data);
}

void ChatChannel::processSharedData(const Json& items) {
  auto delegate = chatDelegate();
  if (!delegate) {
    scheduleRetry(items);
    return;
  }
  {
    // This history is the newest: an older one waiting for its retry must not follow it.
    std::lock_guard guard(retry_->mutex);
    retry_->timer.cancel();
  }
  std::vector<Json> list;
  list.reserve(items.size());
  for (const auto& item : items)
    list.push_back(item);
  std::stable_sort(list.begin(), list.end(),
                   [](const Json& a, const Json& b) { return sortKey(a) < sortKey(b); });
  delegate->clear();
  for (const auto& item : list)
    processMessage(item);
}

void ChatChannel::scheduleRetry(const Json& items) {
  std::lock_guard guard(retry_->mutex);
  if (!retry_->alive)
    return;
  retry_->timer.cancel();
  retry_->timer =
      scheduler_->schedule(std::chrono::seconds(1), [this, weakRetry = std::weak_ptr<Retry>(retry_), items] {
        auto retry = weakRetry.lock();
        if (!retry)
          return;
        {
          std::lock_guard guard(retry->mutex);
          if (!retry->alive)
            return;
        }
        // Channels live as long as the process; the socket service runs the retry where every other
        // handler of the channel runs.
        if (auto socket = socketService())
          socket->performOnSocketQueue([this, weakRetry, items] {
            auto again = weakRetry.lock();
            bool alive = false;
            if (again) {
              std::lock_guard guard(again->mutex);
              alive = again->alive;
            }
            if (alive)
              processSharedData(items);
          });
      });
}

void ChatChannel::processMessage(const Json& item) {
  auto decoded = ChatMessage::fromJSON(item);
  if (!decoded.value) {
    chatChannelLogger().error(kLogComponent, "Error decoding server message: " + decoded.error);
    return;
  }
  if (auto delegate = chatDelegate())
    delegate->insertAgentMessage(*decoded.value);
}

void ChatChannel::sendMessage(const std::string& text) {
  // The text itself stays at debug: it is the user's conversation.
  chatChannelLogger().debug(kLogComponent, "Send message " + text);
  command(std::nullopt, "message", Json(text), [services = this->services()](const Json& /*answer*/) {
    auto provider = services.lock();
    auto registry = provider ? provider->services() : nullptr;
    auto communication = registry ? registry->communication() : nullptr;
    if (!communication)
      return;
    // The answer can come after the end of the session disposed the channels (acknowledgements come late
    // on a slow connection): then there is no typing to enable any more.
    if (auto chatInfo = communication->findChannel<ChatInfoChannel>())
      chatInfo->enableTypingNotifications();
    else
      chatChannelLogger().debug(kLogComponent, "A message was acknowledged after the channels were dropped");
  });
}

}  // namespace orvanta
