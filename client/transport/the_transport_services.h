#pragma once

#include <memory>

#include "base/synchronized.h"
#include "client/framework/services/service_base.h"
#include "client/transport/channels/transport_services.h"

namespace orvanta {

class ProxyManager;

// Holds the socket and back-end services in two locked slots and runs their lifetime steps: socket then back
// end on the way up, back end then socket on the way down.
class TheTransportServices final : public TransportServices, public ServiceLifetime {
 public:
  TheTransportServices(std::shared_ptr<SocketService> socket, std::shared_ptr<BackendService> backend);

  std::shared_ptr<SocketService> socket() const override { return socket_.get(); }
  std::shared_ptr<BackendService> backend() const override { return backend_.get(); }

  // Hands the registry to the socket service and then to the back-end service.
  void connectServiceProvider(const std::weak_ptr<ServiceProvider>& provider);

  // Gives the proxy manager to the back end's request core and then to the socket service, so both take
  // their proxy from it. Called once, by the transport loop when it starts.
  void setProxyManager(const std::shared_ptr<ProxyManager>& manager);
  std::shared_ptr<ProxyManager> proxyManager() const override { return proxyManager_.get(); }

  void initialize() override;
  void dispose() override;

 private:
  Synchronized<std::shared_ptr<SocketService>> socket_;
  Synchronized<std::shared_ptr<BackendService>> backend_;
  Synchronized<std::shared_ptr<ProxyManager>> proxyManager_;
};

}  // namespace orvanta
