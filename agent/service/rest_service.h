#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "agent/service/agent_requests.h"
#include "agent/service/request_http_service.h"
#include "client/framework/services/service_base.h"

namespace tarsel {

class TheStorageService;

// The agent's one entry point to its REST back end: builds each call's request record with the agent's base
// address and key, hands it to the request service (made on first use and kept) and passes the outcome to the
// caller's completion, which runs on the request service's queue. Keeps no state per call.
class RestService final : public orvanta::ServiceBase {
 public:
  static constexpr std::string_view kMissingBaseURLMessage =
      "Missing or empty configuration key 'APIBaseURL'. Application cannot continue.";

  struct Options {
    // "uuid" for unregistration and uploads.
    std::shared_ptr<TheStorageService> storage;
    // The password manager's device signature.
    std::function<std::string()> deviceSignature;
    // The configured "APIBaseURL".
    std::function<std::optional<std::string>()> apiBaseURL;
    // Makes the request service (the program's HTTP client, the agent's signer); empty or null: no service,
    // so nothing is sent.
    std::function<std::unique_ptr<RequestHTTPService>()> makeService;
    // Signs request bodies with the agent's key pieces.
    std::shared_ptr<orvanta::RequestSigner> signer;
    // The installation facts an upload carries.
    UploadLogsRequest::Device device;
    // Stops the program with a message (default: standard error, then abort).
    std::function<void(std::string_view)> fatal;
  };

  using UploadCompletion = std::function<void(std::optional<orvanta::TransportError>)>;

  explicit RestService(Options options);
  RestService(const RestService&) = delete;
  RestService& operator=(const RestService&) = delete;

  // The request service, made once (also when two threads ask first at once); null when none can be made.
  RequestHTTPService* service();

  void validateOrgKey(const std::string& key,
                      RequestHTTPService::Completion<ValidateOrgKeyResponse> completion);
  void getServerTime(RequestHTTPService::Completion<GetServerTimeResponse> completion);
  void getSessionDetails(const std::string& sessionCode,
                         RequestHTTPService::Completion<GetSessionDetailsResponse> completion);
  // Fire and forget: "uat/<uuid or noUUID>/handleDevice"; the outcome is only logged.
  void unregisterDevice();
  // One upload of `lines` with the stored "uuid" (empty when none). False when there is no request service:
  // nothing was sent and the completion is never called.
  bool uploadLogs(nlohmann::json lines, UploadCompletion completion);

  // The base address when it is an https address longer than 4 characters; otherwise none.
  static std::optional<std::string> usableBaseURL(const std::optional<std::string>& configured);

 private:
  // The base address; stops the program through `fatal` when it is unusable.
  std::string baseURL();

  Options options_;
  std::once_flag serviceOnce_;
  std::unique_ptr<RequestHTTPService> service_;
};

}  // namespace tarsel
