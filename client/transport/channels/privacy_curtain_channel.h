#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/permission_request_delegate.h"
#include "client/transport/channels/privacy_curtain_delegate.h"

namespace orvanta {

// The privacy curtain: the technicians' request and its on/off state.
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

 private:
  Synchronized<std::weak_ptr<PrivacyCurtainDelegate>> delegate_;
  Synchronized<std::weak_ptr<PermissionRequestDelegate>> permissionsDelegate_;
};

}  // namespace orvanta
