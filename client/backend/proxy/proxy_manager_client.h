#pragma once

#include <memory>

namespace orvanta {

class ProxyManager;

// A service whose connections go through the process's proxy manager (the request core, the socket service).
class ProxyManagerClient {
 public:
  virtual ~ProxyManagerClient() = default;
  virtual void setProxyManager(std::shared_ptr<ProxyManager> manager) = 0;
};

}  // namespace orvanta
