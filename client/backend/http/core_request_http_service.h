#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/proxy/proxy_manager_client.h"
#include "client/backend/request_service.h"
#include "platform/net/http_client.h"

namespace orvanta {

struct ClientConfiguration;

// The request core: every REST call and file-transfer task of the client goes through it, over the network
// layer's HTTP client. Each request:
//   - is prepared from an HTTPRequest (base address + path component, the fixed headers, 60 s time-out);
//   - takes its connection (proxy, proxy authentication) from the connection source when it starts;
//   - is checked against the system's trust (plus the configured extra trust anchors) and then against the
//     pinned server keys; a pin mismatch fails it unless the user lets that certificate through for its host
//     through the warning callback, and then it is repeated once. A certificate the system does not trust is
//     never let through.
// Completions run on the network thread; none after the core is destroyed. Thread-safe.
class CoreRequestHTTPService final : public RequestService, public ProxyManagerClient {
 public:
  using HttpSender = std::function<std::shared_ptr<platform::net::HttpCall>(platform::net::HttpRequest,
                                                                            platform::net::HttpCompletion)>;
  // Fills in the proxy and its authentication for a request about to start.
  using ConnectionSource = std::function<void(platform::net::ConnectionOptions& connection)>;

  struct Options {
    // Comma-separated SHA-256 digests of the allowed server keys' moduli; nothing pins nothing.
    std::optional<std::string> pinnedKeyDigests;
    // Roots trusted besides the system's (PEM texts).
    std::vector<std::string> trustAnchorsPem;
    std::shared_ptr<platform::net::HttpClient> client;  // platform::net::networkHttpClient() when null
    std::chrono::milliseconds timeout{60000};
  };

  // The options of the client configuration ("PinnedKeyDigests", "ExtraTrustAnchorsPEM").
  static Options optionsFrom(const ClientConfiguration& configuration);

  explicit CoreRequestHTTPService(Options options);
  ~CoreRequestHTTPService() override;
  CoreRequestHTTPService(const CoreRequestHTTPService&) = delete;
  CoreRequestHTTPService& operator=(const CoreRequestHTTPService&) = delete;

  void setConnectionSource(ConnectionSource source);
  // Every request from now on takes its proxy and proxy-authentication hook from the manager as it starts.
  void setProxyManager(std::shared_ptr<ProxyManager> manager) override;

  // The wire request for `request`, or nothing when its base address is no http(s) address.
  std::optional<platform::net::HttpRequest> prepareHttpRequestFor(const HTTPRequest& request) const;

  using RequestService::send;
  void send(const HTTPRequest& request,
            std::string_view recordName,
            BodyDecoder decode,
            std::function<void(CallResult)> completion) override;
  std::shared_ptr<TransferTask> makeDownloadTask(const std::string& url, DownloadLimits limits) override;
  std::shared_ptr<TransferTask> makeUploadTask(UploadRequest request,
                                               std::string body,
                                               std::function<void(TransferOutcome)> completion) override;
  void setProgressDelegate(std::weak_ptr<RestClientDelegate> delegate) override;
  void setCertificateWarningCallback(CertificateWarningCallback callback) override;
  void clearAcceptedCertificates() override;

  // The error of the network layer in the system's URL-error numbering.
  static PlatformError platformError(const platform::net::HttpResponse& response);

  struct State;

 private:
  class Task;
  std::shared_ptr<State> state_;
};

}  // namespace orvanta
