#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/proxy/proxy_manager.h"
#include "client/media/media_bridge_links.h"

namespace orvanta {

// The process's proxy manager as the media bridge reads it: the same active proxy and stored credentials the
// socket and the HTTP requests use, so WebRTC goes through the proxy they go through.
class ProxyManagerMediaSource final : public MediaProxySource {
 public:
  explicit ProxyManagerMediaSource(std::shared_ptr<ProxyManager> manager) : manager_(std::move(manager)) {}

  void resolveProxy(bool applyResult, std::function<void()> completion) override {
    manager_->resolveProxy(applyResult, std::move(completion));
  }
  std::optional<MediaProxy> activeProxy() const override {
    auto proxy = manager_->activeProxy();
    if (!proxy)
      return std::nullopt;
    return MediaProxy{proxy->host, proxy->port};
  }
  std::optional<MediaProxyCredentials> keychainProxyCredentials(const std::string& host) const override {
    auto stored = manager_->keychainProxyCredentials(host);
    if (!stored)
      return std::nullopt;
    return MediaProxyCredentials{stored->user, stored->password};
  }
  std::string userAgent() const override { return manager_->userAgent(); }

 private:
  const std::shared_ptr<ProxyManager> manager_;
};

}  // namespace orvanta
