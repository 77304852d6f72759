#pragma once

#include <functional>
#include <string>

#include "client/backend/proxy/proxy.h"

namespace orvanta {

// Decides which proxy reaches a target address. The completion runs once, on the caller's thread or on the
// thread where a download it needed finished.
class ProxyResolving {
 public:
  virtual ~ProxyResolving() = default;
  virtual void resolve(const std::string& targetUrl, std::function<void(ProxyResolution)> completion) = 0;
};

// Always direct: for runs where the system's settings are not consulted.
class DirectProxyResolving final : public ProxyResolving {
 public:
  void resolve(const std::string&, std::function<void(ProxyResolution)> completion) override {
    completion(ProxyResolution::direct());
  }
};

}  // namespace orvanta
