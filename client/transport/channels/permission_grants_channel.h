#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/synchronized.h"
#include "client/framework/models/permission_request.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/permission_grants_channel_delegate.h"

namespace orvanta {

// Granted privileges. The client writes grants, refusals and the withdrawal of all grants as commands; the
// service tells which remote-control and laser-pointer grants are in force (subscription, "pub") and which
// were revoked ("removed"), and the channel hands those to the session loop. Of a grant item only the first
// privilege, in wire order, counts.
//
// Thread: the handlers run on the socket queue and wait there while the session loop takes each event; the
// writes may be called from any thread, their completions run where the acknowledgement arrives.
class PermissionGrantsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "PermissionGrantsChannel";
  // Whether the service took the write; false as well for an answer that timed out or could not be read.
  using Completion = std::function<void(bool)>;
  using FetchCompletion = std::function<void(std::vector<PermissionRequest>)>;

  explicit PermissionGrantsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<PermissionGrantsChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<PermissionGrantsChannelDelegate> delegate) {
    delegate_.set(std::move(delegate));
  }

  // "command" ["permission_grants", "grant" | "deny", {"cid", "operation"}]; the completion gets the answer's
  // "success".
  void grant(const PermissionRequest& request, Completion completion = nullptr);
  void deny(const PermissionRequest& request, Completion completion = nullptr);
  // "command" ["permission_grants", "revokeAll", null]; false only when the answer timed out.
  void revokeAll(Completion completion = nullptr);

  // Reads the answer of this channel's "fetch": every granted privilege (state 1) of the grant items, in wire
  // order, dated now. An answer without grant items gives an empty list.
  void handleFetchResponse(const Json& items, const FetchCompletion& completion) const;

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;
  void removedEventHandler(const Json& data, const Ack& ack) override;

 private:
  void sendDecision(std::string_view command, const PermissionRequest& request, Completion completion);
  void applyGrant(const std::string& connectionId, PermissionPrivilege privilege);

  Synchronized<std::weak_ptr<PermissionGrantsChannelDelegate>> delegate_;
};

}  // namespace orvanta
