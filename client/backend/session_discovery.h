#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "client/backend/backend_call_status.h"
#include "client/backend/http_request.h"
#include "client/backend/organization_id_validator.h"
#include "client/backend/request_service.h"
#include "client/framework/models/session_initiation_data.h"

namespace orvanta {

class MainConfig;
class RequestSigner;

// What Live discovery found: the Live session's identifier, its endpoint and the whole answer.
struct LiveConnectionInfo {
  std::string id;
  std::string endpoint;
  nlohmann::json rawDictionary;

  // Nothing unless `dictionary` is a non-empty object with a non-empty text at servers.live.endpoint.
  static std::optional<LiveConnectionInfo> make(std::string id, const nlohmann::json& dictionary);
};

// The outcome of one discovery.
struct SessionDiscoveryResult {
  std::variant<SessionInitiationData, LiveConnectionInfo, BackendCallStatus> value;

  const SessionInitiationData* remoteSupport() const { return std::get_if<SessionInitiationData>(&value); }
  const LiveConnectionInfo* live() const { return std::get_if<LiveConnectionInfo>(&value); }
  const BackendCallStatus* failure() const { return std::get_if<BackendCallStatus>(&value); }
};

// The connection of a remote-support answer: servers.support.endpoint (a non-empty text) and hostAuthToken (a
// text, possibly empty) are required; "id" (when a text) becomes the device identifier. Logs and gives nothing
// when a required member is missing.
std::optional<SessionConnectionInfo> connectionInfoFrom(const nlohmann::json& dictionary);

// The Live answer: a non-empty object with a text "id".
struct LiveConnectResponse {
  static constexpr std::string_view kRecordName = "LiveConnectResponse";
  std::string id;
  nlohmann::json rawDictionary;
  static std::optional<LiveConnectResponse> fromBody(std::string_view body, const ResponseContext& context);
};

namespace BackendRequests {
// "live/connect" on the Live edge address: {"code", "server_tag"}, unsigned.
HTTPRequest liveConnect(std::string_view code, const MainConfig& config);
}  // namespace BackendRequests

using SessionDiscoveryCompletion = std::function<void(SessionDiscoveryResult)>;

class SessionDiscoveryProtocol {
 public:
  virtual ~SessionDiscoveryProtocol() = default;
  // Completes exactly once, on the request core's completion thread (at once when the request could not be
  // made).
  virtual void discover(const std::string& code,
                        std::shared_ptr<BackendServiceOrganizationIDValidator> validator,
                        SessionDiscoveryCompletion completion) = 0;
};

// Remote-support discovery: the signed, secured "support/connectsecure" request.
class DefaultSupportDiscovery final : public SessionDiscoveryProtocol {
 public:
  DefaultSupportDiscovery(std::shared_ptr<RequestService> requestService,
                          const MainConfig& config,
                          RequestSigner& signer);
  void discover(const std::string& code,
                std::shared_ptr<BackendServiceOrganizationIDValidator> validator,
                SessionDiscoveryCompletion completion) override;

 private:
  std::shared_ptr<RequestService> requestService_;
  const MainConfig& config_;
  RequestSigner& signer_;
};

// Live discovery: the plain "live/connect" request. Has no organisation to check.
class LivePlatformDiscovery final : public SessionDiscoveryProtocol {
 public:
  LivePlatformDiscovery(std::shared_ptr<RequestService> requestService, const MainConfig& config);
  void discover(const std::string& code,
                std::shared_ptr<BackendServiceOrganizationIDValidator> validator,
                SessionDiscoveryCompletion completion) override;

 private:
  std::shared_ptr<RequestService> requestService_;
  const MainConfig& config_;
};

}  // namespace orvanta
