#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/permission_request_delegate.h"
#include "client/transport/channels/privacy_curtain_delegate.h"

namespace orvanta {

// The privacy curtain: the technicians' request ("requested") and its on/off state ("enabled"), two shared
// values of the channel. A request goes to the session loop as a `PermissionRequest` (a withdrawn one as its
// removal); the state shows or hides the curtain through the remote-control loop. The client writes both
// values back when a request is answered and when the curtain is stopped locally.
//
// Thread: the handlers run on the socket queue; the writes may be called from any thread, their completions
// run where the acknowledgement arrives.
class PrivacyCurtainChannel final : public Channel {
 public:
  static constexpr std::string_view className = "PrivacyCurtainChannel";

  explicit PrivacyCurtainChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<PrivacyCurtainDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<PrivacyCurtainDelegate> delegate) { delegate_.set(std::move(delegate)); }

  // Held weakly; null while unset or gone.
  std::shared_ptr<PermissionRequestDelegate> permissionsDelegate() const {
    return permissionsDelegate_.get().lock();
  }
  void setPermissionsDelegate(std::weak_ptr<PermissionRequestDelegate> delegate) {
    permissionsDelegate_.set(std::move(delegate));
  }

  using Completion = std::function<void(bool)>;
  // "enabled" = false (the curtain was stopped here); true when the acknowledgement carries no items.
  void sendEnabled(Completion completion);
  // "enabled" = true (a curtain request was granted); true once acknowledged.
  void confirmEnabled(Completion completion = nullptr);
  // "requested" = false (a curtain request was refused); true once acknowledged.
  void clearRequested(Completion completion = nullptr);
  // One shared value of the channel: "requested" (1 asks, anything else withdraws) or "enabled" (1 shows, 0
  // hides) from the technician with that connection identifier.
  void handleCurtainValue(const std::string& key, int64_t value, const std::string& connectionId);

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;

 private:
  Synchronized<std::weak_ptr<PrivacyCurtainDelegate>> delegate_;
  Synchronized<std::weak_ptr<PermissionRequestDelegate>> permissionsDelegate_;
};

}  // namespace orvanta
