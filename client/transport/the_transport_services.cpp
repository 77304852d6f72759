#include "client/transport/the_transport_services.h"

#include <string_view>
#include <utility>

#include "client/backend/backend_service.h"
#include "client/backend/proxy/proxy_manager_client.h"
#include "client/logging/logging.h"
#include "client/transport/channels/socket_service.h"

namespace orvanta {
namespace {

constexpr std::string_view kTransportServicesComponent = "Transport Service";

template <typename T>
ServiceLifetime* lifetimeOf(const std::shared_ptr<T>& service) {
  return dynamic_cast<ServiceLifetime*>(service.get());
}

}  // namespace

TheTransportServices::TheTransportServices(std::shared_ptr<SocketService> socket,
                                           std::shared_ptr<BackendService> backend)
    : socket_(std::move(socket)), backend_(std::move(backend)) {}

void TheTransportServices::connectServiceProvider(const std::weak_ptr<ServiceProvider>& provider) {
  if (auto socket = socket_.get()) {
    socket->setServiceProvider(provider);
  }
  if (auto backend = backend_.get()) {
    backend->setServiceProvider(provider);
  }
}

void TheTransportServices::setProxyManager(const std::shared_ptr<ProxyManager>& manager) {
  proxyManager_.set(manager);
  // Each slot's lock is held only to read the reference, never while the service is called.
  const auto backend = backend_.get();
  if (auto* client = dynamic_cast<ProxyManagerClient*>(backend.get()))
    client->setProxyManager(manager);
  const auto socket = socket_.get();
  if (auto* client = dynamic_cast<ProxyManagerClient*>(socket.get()))
    client->setProxyManager(manager);
}

void TheTransportServices::initialize() {
  Logging::shared().logger().trace(kTransportServicesComponent, "Initialize");
  auto socket = socket_.get();
  if (auto* lifetime = lifetimeOf(socket)) {
    lifetime->initialize();
  }
  auto backend = backend_.get();
  if (auto* lifetime = lifetimeOf(backend)) {
    lifetime->initialize();
  }
}

void TheTransportServices::dispose() {
  Logging::shared().logger().trace(kTransportServicesComponent, "Dispose");
  auto backend = backend_.get();
  if (auto* lifetime = lifetimeOf(backend)) {
    lifetime->dispose();
  }
  auto socket = socket_.get();
  if (auto* lifetime = lifetimeOf(socket)) {
    lifetime->dispose();
  }
}

}  // namespace orvanta
