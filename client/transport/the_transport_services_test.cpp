#include "client/transport/the_transport_services.h"

#include <gtest/gtest.h>

#include "client/backend/proxy/proxy_manager.h"
#include "client/backend/the_backend_service.h"
#include "client/transport/the_socket_service.h"

namespace orvanta {
namespace {

// A request core that only records the manager it is given.
class RecordingRequestService final : public RequestService, public ProxyManagerClient {
 public:
  void send(const HTTPRequest&, std::string_view, BodyDecoder, std::function<void(CallResult)>) override {}
  std::shared_ptr<TransferTask> makeDownloadTask(const std::string&, DownloadLimits) override {
    return nullptr;
  }
  std::shared_ptr<TransferTask> makeUploadTask(UploadRequest,
                                               std::string,
                                               std::function<void(TransferOutcome)>) override {
    return nullptr;
  }
  void setProgressDelegate(std::weak_ptr<RestClientDelegate>) override {}
  void setCertificateWarningCallback(CertificateWarningCallback) override {}
  void clearAcceptedCertificates() override {}
  void setProxyManager(std::shared_ptr<ProxyManager> manager) override { proxyManager = std::move(manager); }

  std::shared_ptr<ProxyManager> proxyManager;
};

TEST(TheTransportServicesTest, SocketAndRequestCoreGetTheSameProxyManager) {
  auto core = std::make_shared<RecordingRequestService>();
  auto socket = std::make_shared<TheSocketService>(TheSocketService::Dependencies{});
  TheTransportServices services(socket, std::make_shared<TheBackendService>(core));
  auto manager = std::make_shared<ProxyManager>(ProxyManager::Options{});
  manager->handleResolution(true, ProxyResolution::through({ProxyType::http, "proxy.corp", 3128}), {});
  services.setProxyManager(manager);
  EXPECT_EQ(core->proxyManager, manager);
}

}  // namespace
}  // namespace orvanta
