#pragma once

#include <memory>

namespace orvanta {

class BackendService;
class ProxyManager;
class SocketService;

// Holder of the socket service and the back-end service, the registry's `transport` slot.
class TransportServices {
 public:
  virtual ~TransportServices() = default;

  virtual std::shared_ptr<SocketService> socket() const = 0;
  virtual std::shared_ptr<BackendService> backend() const = 0;
  // The proxy manager both services take their proxy from, once the transport loop has handed it over; the
  // views read the stored proxy account through it.
  virtual std::shared_ptr<ProxyManager> proxyManager() const { return nullptr; }
};

}  // namespace orvanta
