#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "base/scheduler.h"
#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/chat_message.h"
#include "client/transport/channels/chat_service_delegate.h"

namespace orvanta {

// The text chat between the technicians and the user. The history that comes with the subscription replaces
// the chat loop's transcript (clear, then the messages in ascending "ts" order); each published message is
// appended; the user's messages leave as the command "message".
class ChatChannel final : public Channel, public ChatService {
 public:
  static constexpr std::string_view className = "ChatChannel";
  static constexpr const char* kLogComponent = "Chat Channel";

  // `scheduler` times the retry of a history that arrived before the chat loop was attached (the system
  // scheduler when null).
  explicit ChatChannel(std::weak_ptr<ServiceProvider> services,
                       std::shared_ptr<Scheduler> scheduler = nullptr);
  ~ChatChannel() override;

  // Held weakly; null while unset or gone.
  std::shared_ptr<ChatServiceDelegate> chatDelegate() const { return chatDelegate_.get().lock(); }
  void setChatDelegate(std::weak_ptr<ChatServiceDelegate> delegate) override {
    chatDelegate_.set(std::move(delegate));
  }

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;
  // A technician can publish messages faster than they are parsed: the chat loop parses them.
  bool takesUnparsedPublications() const override { return true; }
  void unparsedPubEventHandler(const std::string& data, const Ack& ack) override;

  // The history entries (entry id → message map). Without a delegate it is offered again every 1.0 s on the
  // socket queue until one is attached; a newer history replaces a pending retry.
  void processSharedData(const Json& items);
  // One message map: decoded and appended, or logged and dropped.
  void processMessage(const Json& item);
  // Sends the text as "message"; when the command completes (answer or time-out) the chat-info channel's
  // typing notifications are enabled again.
  void sendMessage(const std::string& text) override;

 private:
  void scheduleRetry(const Json& items);

  const std::shared_ptr<Scheduler> scheduler_;
  Synchronized<std::weak_ptr<ChatServiceDelegate>> chatDelegate_;
  // Guards the retry, which a timer thread and the socket queue both reach.
  struct Retry {
    std::mutex mutex;
    TimerHandle timer;
    bool alive = true;
  };
  const std::shared_ptr<Retry> retry_ = std::make_shared<Retry>();
};

}  // namespace orvanta
