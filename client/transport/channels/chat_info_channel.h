#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/chat_info_service_delegate.h"

namespace orvanta {

// The chat participants' typing states.
class ChatInfoChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ChatInfoChannel";

  explicit ChatInfoChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ChatInfoServiceDelegate> chatInfoDelegate() const { return chatInfoDelegate_.get().lock(); }
  void setChatInfoDelegate(std::weak_ptr<ChatInfoServiceDelegate> delegate) {
    chatInfoDelegate_.set(std::move(delegate));
  }

 private:
  Synchronized<std::weak_ptr<ChatInfoServiceDelegate>> chatInfoDelegate_;
};

}  // namespace orvanta
