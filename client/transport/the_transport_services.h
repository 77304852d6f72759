#pragma once

#include <memory>

#include "base/synchronized.h"
#include "client/framework/services/service_base.h"
#include "client/transport/transport_services.h"

namespace orvanta {

// Holds the socket and back-end services in two locked slots and runs their lifetime steps: socket then back
// end on the way up, back end then socket on the way down.
class TheTransportServices final : public TransportServices, public ServiceLifetime {
 public:
  TheTransportServices(std::shared_ptr<SocketService> socket, std::shared_ptr<BackendService> backend);

  std::shared_ptr<SocketService> socket() const override { return socket_.get(); }
  std::shared_ptr<BackendService> backend() const override { return backend_.get(); }

  // Hands the registry to the socket service and then to the back-end service.
  void connectServiceProvider(const std::weak_ptr<ServiceProvider>& provider);

  void initialize() override;
  void dispose() override;

 private:
  Synchronized<std::shared_ptr<SocketService>> socket_;
  Synchronized<std::shared_ptr<BackendService>> backend_;
};

}  // namespace orvanta
