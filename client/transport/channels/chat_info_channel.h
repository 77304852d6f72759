#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/scheduler.h"
#include "base/synchronized.h"
#include "base/thread_dispatch_queue.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/chat_info.h"
#include "client/transport/channels/chat_info_service_delegate.h"

namespace orvanta {

// The chat participants' typing states. Inward, each "pub" carries every participant's status; the whole
// list goes to the chat-info loop, or nothing when one entry does not decode. Outward, the user's own status
// ("active" or "idle") leaves as the command "chatActivityStatus": "active" once at the start of a burst of
// typing, "idle" 3.0 s after the last keystroke, and "idle" at once before a chat message is sent, after
// which typing stays quiet until that message's command completes.
//
// The typing state lives on the serial typing queue; the typing operations may be called from any thread
// and run there, waiting until they ran (at once when already on that queue).
class ChatInfoChannel final : public Channel, public ChatInfoService {
 public:
  static constexpr std::string_view className = "ChatInfoChannel";
  static constexpr const char* kLogComponent = "Chat Info Channel";
  static constexpr const char* kTypingQueueLabel = "com.orvanta.ChatInfoChannel.typing";
  static constexpr std::chrono::milliseconds kStopTypingDelay{3000};

  enum class UserStatus { active, idle };
  static std::string_view wireText(UserStatus status) {
    return status == UserStatus::active ? "active" : "idle";
  }

  // `scheduler` times the stop-typing timer (the system scheduler when null).
  explicit ChatInfoChannel(std::weak_ptr<ServiceProvider> services,
                           std::shared_ptr<Scheduler> scheduler = nullptr);
  ~ChatInfoChannel() override;

  // Held weakly; null while unset or gone.
  std::shared_ptr<ChatInfoServiceDelegate> chatInfoDelegate() const { return chatInfoDelegate_.get().lock(); }
  void setChatInfoDelegate(std::weak_ptr<ChatInfoServiceDelegate> delegate) override {
    chatInfoDelegate_.set(std::move(delegate));
  }

  void pubEventHandler(const Json& data, const Ack& ack) override;
  // The participant maps (their keys unused): all of them decoded go to the loop, else none.
  void processChatInfo(const Json& participants);

  void notifyUserTyping() override;
  void notifyUserStopTyping() override;
  void notifyStopTypingBeforeSend() override;
  void enableTypingNotifications();

  UserStatus status() const;
  bool suppressTypingNotifications() const;
  ThreadDispatchQueue& typingQueue() const { return *typingQueue_; }

 private:
  // On the typing queue.
  struct Typing {
    UserStatus status = UserStatus::idle;
    bool suppressed = false;
    TimerHandle workItem;
  };
  void sendStatus(UserStatus status);
  void stopTypingOnQueue();

  const std::shared_ptr<Scheduler> scheduler_;
  const std::shared_ptr<ThreadDispatchQueue> typingQueue_;
  Typing typing_;  // only on the typing queue
  // Reset on the typing queue when the channel goes, so that a late timer no longer reaches it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Synchronized<std::weak_ptr<ChatInfoServiceDelegate>> chatInfoDelegate_;
};

}  // namespace orvanta
