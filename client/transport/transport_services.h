#pragma once

#include <memory>

namespace orvanta {

class BackendService;
class SocketService;

// Holder of the socket service and the back-end service, the registry's `transport` slot.
class TransportServices {
 public:
  virtual ~TransportServices() = default;

  virtual std::shared_ptr<SocketService> socket() const = 0;
  virtual std::shared_ptr<BackendService> backend() const = 0;
};

}  // namespace orvanta
