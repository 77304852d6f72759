#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/ai_agent_channel_delegate.h"
#include "client/transport/channels/channel.h"

namespace orvanta {

// Commands of the AI agent and their results.
class AIAgentChannel final : public Channel {
 public:
  static constexpr std::string_view className = "AIAgentChannel";

  explicit AIAgentChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<AIAgentChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<AIAgentChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

 private:
  Synchronized<std::weak_ptr<AIAgentChannelDelegate>> delegate_;
};

}  // namespace orvanta
