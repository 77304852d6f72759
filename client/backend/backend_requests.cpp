#include "client/backend/backend_requests.h"

#include <algorithm>

#include "client/config/main_config.h"
#include "client/framework/crypto/request_signature.h"

namespace orvanta::BackendRequests {

namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

HTTPRequest post(std::string name, std::string baseURL, std::string path, std::string body) {
  HTTPRequest request;
  request.kind = HTTPRequest::Kind::post;
  request.method = "POST";
  request.baseURL = std::move(baseURL);
  request.path = std::move(path);
  request.body = std::move(body);
  request.name = std::move(name);
  return request;
}

}  // namespace

std::string jsonText(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

HTTPRequest initiateSupport(std::string_view code, const MainConfig& config, RequestSigner& signer) {
  // nlohmann::json keeps its keys sorted: "code", "include_brand_data", "server_id", "server_tag".
  nlohmann::json data = config.InitialRequestData(code);
  auto request = post("InitiateSupportRequest", config.LatencyUrl(), "support/connectsecure", jsonText(data));
  // The discovery answer carries the brand's data (its logos among it), ciphered and in Base64.
  request.maxResponseBytes = 8u << 20;
  if (isAscii(*request.body)) {
    // Without a header (no random bytes for its vector) the back end refuses the request, as it would an
    // unsigned one; the signer has logged why.
    if (auto header = signer.sign(*request.body)) {
      request.headers.emplace_back("X-Debug-Trace-Id", std::move(header->value));
      request.signatureIV = header->iv;
      request.signer = &signer;
    }
  }
  return request;
}

HTTPRequest startSupportStream(const std::string& endpoint,
                               const std::string& sessionCode,
                               const std::string& hostAuthToken,
                               bool recordingOptOutConfirm,
                               const std::string& clientName,
                               const std::optional<std::string>& shortVersion,
                               const std::optional<std::string>& buildVersion) {
  nlohmann::json body = {
      {"session_code", sessionCode},
      {"host_auth_token", hostAuthToken},
      {"recording_opt_out_confirm", recordingOptOutConfirm},
      {"client-app",
       {{"platform", "macos"},
        {"name", clientName},
        {"version", shortVersion.value_or("-.-.-") + "." + buildVersion.value_or("--")}}},
  };
  return post("StartSupportStreamRequest", endpoint, "startSupportStream", jsonText(body));
}

HTTPRequest clientLog(const nlohmann::json& data, const MainConfig& config) {
  auto request = post("ClientLogRequest", config.BaseUrl(), "support/clientLog", jsonText(data, 2));
  // Only the outcome matters: the answer is a short acknowledgement.
  request.maxResponseBytes = 64u << 10;
  return request;
}

HTTPRequest genericPost(const std::string& endpoint, const nlohmann::json& params, const MainConfig& config) {
  return post("GenericPostRequest", config.BaseUrl(), endpoint, jsonText(params, 2));
}

HTTPRequest genericGet(const std::string& endpoint, const MainConfig& config) {
  HTTPRequest request;
  request.kind = HTTPRequest::Kind::get;
  request.method = "GET";
  request.baseURL = config.BaseUrl();
  request.path = endpoint;
  request.name = "GenericGetRequest";
  return request;
}

}  // namespace orvanta::BackendRequests
