#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/viewers_channel_delegate.h"

namespace orvanta {

// The technicians who watch the session: the whole list at subscription, one viewer per join, one identifier
// per leave, each handed to the session loop through the delegate. The channel keeps only the identifiers, to
// bound what the service can make the session hold: at most `kMaximumViewers` at once and
// `kMaximumViewersPerSession` different ones from one subscription on (the session keeps every viewer it saw
// for naming them later). A viewer beyond either bound is logged and not handed on.
class ViewersChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ViewersChannel";
  static constexpr std::size_t kMaximumViewers = 50;
  static constexpr std::size_t kMaximumViewersPerSession = 500;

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
  // Whether `viewer` may join (a viewer already present always may); counts it when so, logs it when not.
  bool admit(const Viewer& viewer);

  Synchronized<std::weak_ptr<ViewersChannelDelegate>> delegate_;
  std::mutex rosterLock_;
  std::set<std::string> present_;  // guarded by rosterLock_
  std::set<std::string> seen_;     // guarded by rosterLock_
};

}  // namespace orvanta
