#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/chat_service_delegate.h"

namespace orvanta {

// The text chat between the technicians and the user.
class ChatChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ChatChannel";

  explicit ChatChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ChatServiceDelegate> chatDelegate() const { return chatDelegate_.get().lock(); }
  void setChatDelegate(std::weak_ptr<ChatServiceDelegate> delegate) {
    chatDelegate_.set(std::move(delegate));
  }

 private:
  Synchronized<std::weak_ptr<ChatServiceDelegate>> chatDelegate_;
};

}  // namespace orvanta
