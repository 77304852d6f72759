#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/viewers_channel_delegate.h"

namespace orvanta {

// The technicians who watch the session: the whole list at subscription, one viewer per join, one identifier
// per leave, each handed to the session loop through the delegate. The channel keeps no viewers itself.
class ViewersChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ViewersChannel";

  explicit ViewersChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ViewersChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<ViewersChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;
  void removedEventHandler(const Json& data, const Ack& ack) override;

  // A viewer item {"cid", "name", "sig"?}: "cid" and "name" must be texts; a "sig" of another type is left
  // out. Logs the item when it is no viewer.
  static std::optional<Viewer> parseViewer(const Json& item);
  // The viewers under the subscription answer's "sharedData" (its entries' "value"s, in order); unreadable
  // entries are skipped, a missing or odd answer gives none.
  static std::vector<Viewer> viewersFromSubscription(const Json& data);
  // The viewers of a "pub" event's items: each dictionary item's "value".
  static std::vector<Viewer> viewersFromPub(const Json& data);
  // The identifier a "removed" event names: its last item, when that is a text.
  static std::optional<std::string> removedViewerId(const Json& data);

 private:
  Synchronized<std::weak_ptr<ViewersChannelDelegate>> delegate_;
};

}  // namespace orvanta
