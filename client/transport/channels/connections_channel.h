#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/connection_channel_delegate.h"

namespace orvanta {

// Each connection's ping time, set as the latency of the delegate's viewer with that connection's identifier.
class ConnectionsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ConnectionsChannel";

  explicit ConnectionsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ConnectionChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<ConnectionChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

  void pubEventHandler(const Json& data, const Ack& ack) override;

  // The connection identifier (the last item, a text) and its ping: the "ping" number of the last of the
  // leading run of dictionary items {"value": {"ping": n}}; nothing when either is missing.
  struct Ping {
    std::string connectionId;
    double ping = 0;
    bool operator==(const Ping&) const = default;
  };
  static std::optional<Ping> pingFromPub(const Json& data);

 private:
  Synchronized<std::weak_ptr<ConnectionChannelDelegate>> delegate_;
};

}  // namespace orvanta
