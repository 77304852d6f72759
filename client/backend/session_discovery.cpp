#include "client/backend/session_discovery.h"

#include "client/backend/backend_requests.h"
#include "client/backend/backend_responses.h"
#include "client/backend/support_records.h"
#include "client/config/main_config.h"
#include "client/logging/logging.h"
#include "base/log/secret_mask.h"

namespace orvanta {

using platform::maskSecret;

namespace {

constexpr std::string_view kRsComponent = "DefaultSupportDiscovery";
constexpr std::string_view kLiveComponent = "LivePlatformDiscovery";

ApplicationLogger& sessionDiscoveryLogger() {
  return Logging::shared().logger();
}

// servers.<kind>.endpoint when it is a non-empty text.
std::optional<std::string> endpointOf(const nlohmann::json& dictionary, const char* kind) {
  if (!dictionary.is_object() || dictionary.empty())
    return std::nullopt;
  auto servers = dictionary.find("servers");
  if (servers == dictionary.end() || !servers->is_object())
    return std::nullopt;
  auto server = servers->find(kind);
  if (server == servers->end() || !server->is_object())
    return std::nullopt;
  auto endpoint = server->find("endpoint");
  if (endpoint == server->end() || !endpoint->is_string() || endpoint->get_ref<const std::string&>().empty())
    return std::nullopt;
  return endpoint->get<std::string>();
}

}  // namespace

std::optional<LiveConnectionInfo> LiveConnectionInfo::make(std::string id, const nlohmann::json& dictionary) {
  auto endpoint = endpointOf(dictionary, "live");
  if (!endpoint)
    return std::nullopt;
  return LiveConnectionInfo{std::move(id), std::move(*endpoint), dictionary};
}

std::optional<SessionConnectionInfo> connectionInfoFrom(const nlohmann::json& dictionary) {
  auto endpoint = endpointOf(dictionary, "support");
  const nlohmann::json* token = nullptr;
  if (endpoint) {
    auto found = dictionary.find("hostAuthToken");
    if (found != dictionary.end() && found->is_string())
      token = &*found;
  }
  if (!endpoint || token == nullptr) {
    sessionDiscoveryLogger().warning(
        "Session Discovery",
        "SessionConnectionInfo.from: missing servers/support/endpoint or hostAuthToken in RS response");
    return std::nullopt;
  }
  SessionConnectionInfo info;
  info.endpoint = std::move(*endpoint);
  info.platform = SessionPlatform::remoteSupport;
  info.hostAuthToken = token->get<std::string>();
  if (auto id = dictionary.find("id"); id != dictionary.end() && id->is_string())
    info.deviceId = id->get<std::string>();
  return info;
}

std::optional<LiveConnectResponse> LiveConnectResponse::fromBody(std::string_view body,
                                                                 const ResponseContext&) {
  auto value = parseAnswer(body);
  if (value.is_discarded() || !value.is_object() || value.empty())
    return std::nullopt;
  auto id = value.find("id");
  if (id == value.end() || !id->is_string())
    return std::nullopt;
  return LiveConnectResponse{id->get<std::string>(), std::move(value)};
}

HTTPRequest BackendRequests::liveConnect(std::string_view code, const MainConfig& config) {
  nlohmann::json body = {{"code", std::string(code)}, {"server_tag", config.ServerTag()}};
  HTTPRequest request;
  request.kind = HTTPRequest::Kind::post;
  request.method = "POST";
  request.baseURL = config.LiveEdgeUrl();
  request.path = "live/connect";
  request.body = jsonText(body);
  request.name = "LiveConnectRequest";
  return request;
}

DefaultSupportDiscovery::DefaultSupportDiscovery(std::shared_ptr<RequestService> requestService,
                                                 const MainConfig& config,
                                                 RequestSigner& signer)
    : requestService_(std::move(requestService)), config_(config), signer_(signer) {}

void DefaultSupportDiscovery::discover(const std::string& code,
                                       std::shared_ptr<BackendServiceOrganizationIDValidator> validator,
                                       SessionDiscoveryCompletion completion) {
  sessionDiscoveryLogger().trace(kRsComponent,
                                 "RS discovery: POST support/connectsecure code=" + maskSecret(code));
  requestService_->send<InitiateSupportResponse>(
      BackendRequests::initiateSupport(code, config_, signer_),
      [validator = std::move(validator), completion = std::move(completion)](
          std::optional<InitiateSupportResponse> record, std::optional<TransportError> error,
          std::optional<nlohmann::json> errorBody) {
        if (!record) {
          const auto status = statusFromCallResult(error, errorBody);
          sessionDiscoveryLogger().trace(kRsComponent, "RS discovery failed: " + status.description());
          completion({status});
          return;
        }
        auto config = decodeSupportConfig(record->rawDictionary);
        if (!config) {
          sessionDiscoveryLogger().warning(kRsComponent,
                                           "RS discovery: failed to deserialize SupportConfig from response");
          completion(
              {BackendCallStatus::of(BackendCallStatus::Kind::failedToDeserializeResponseIntoDictionary)});
          return;
        }
        const std::string organization = std::to_string(config->organizationId);
        if (validator && !validator->isAllowed(organization)) {
          sessionDiscoveryLogger().warning(kRsComponent,
                                           "RS discovery: organization " + organization + " not allowed");
          completion({BackendCallStatus::of(BackendCallStatus::Kind::organizationNotAllowed)});
          return;
        }
        auto connection = connectionInfoFrom(record->rawDictionary);
        if (!connection) {
          sessionDiscoveryLogger().warning(
              kRsComponent, "RS discovery: failed to build SessionConnectionInfo from response");
          completion(
              {BackendCallStatus::of(BackendCallStatus::Kind::failedToDeserializeResponseIntoDictionary)});
          return;
        }
        sessionDiscoveryLogger().trace(kRsComponent, "RS discovery succeeded orgId=" + organization);
        completion({SessionInitiationData{std::move(*config), std::move(*connection)}});
      });
}

LivePlatformDiscovery::LivePlatformDiscovery(std::shared_ptr<RequestService> requestService,
                                             const MainConfig& config)
    : requestService_(std::move(requestService)), config_(config) {}

void LivePlatformDiscovery::discover(const std::string& code,
                                     std::shared_ptr<BackendServiceOrganizationIDValidator>,
                                     SessionDiscoveryCompletion completion) {
  sessionDiscoveryLogger().trace(kLiveComponent,
                                 "Live discovery: POST v3/live/connect code=" + maskSecret(code));
  requestService_->send<LiveConnectResponse>(
      BackendRequests::liveConnect(code, config_),
      [completion = std::move(completion)](std::optional<LiveConnectResponse> record,
                                           std::optional<TransportError> error,
                                           std::optional<nlohmann::json> errorBody) {
        if (!record) {
          const auto status = statusFromCallResult(error, errorBody);
          sessionDiscoveryLogger().trace(kLiveComponent, "Live discovery failed: " + status.description());
          completion({status});
          return;
        }
        auto info = LiveConnectionInfo::make(record->id, record->rawDictionary);
        if (!info) {
          sessionDiscoveryLogger().warning(
              kLiveComponent, "Live discovery: failed to deserialize LiveConnectionInfo from response");
          completion(
              {BackendCallStatus::of(BackendCallStatus::Kind::failedToDeserializeResponseIntoDictionary)});
          return;
        }
        sessionDiscoveryLogger().trace(kLiveComponent, "Live discovery succeeded id=" + maskSecret(info->id));
        completion({std::move(*info)});
      });
}

}  // namespace orvanta
