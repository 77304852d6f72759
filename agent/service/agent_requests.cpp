#include "agent/service/agent_requests.h"

#include <cstdio>

namespace tarsel {
namespace {

// A compact JSON text; none when a text in it is not UTF-8.
std::optional<std::string> serialized(const nlohmann::json& value) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

void addSignature(HTTPRequest& request,
                  const std::string& name,
                  const std::string& text,
                  orvanta::RequestSigner& signer,
                  bool keepVector) {
  if (!isASCII(text))
    return;
  auto header = signer.sign(text);
  if (!header)
    return;
  request.headers.emplace_back(name, header->value);
  if (keepVector)
    request.traceVector = header->iv;
}

HTTPRequest base(HTTPRequest::Kind kind,
                 std::string method,
                 std::string path,
                 const std::string& baseURL,
                 std::string typeName) {
  HTTPRequest request;
  request.kind = kind;
  request.method = std::move(method);
  request.path = std::move(path);
  request.baseURL = baseURL;
  request.typeName = std::move(typeName);
  return request;
}

}  // namespace

bool isASCII(std::string_view text) {
  for (unsigned char c : text)
    if (c > 0x7F)
      return false;
  return true;
}

HTTPRequest ValidateOrgKeyRequest::http(const std::string& baseURL) const {
  auto request =
      base(HTTPRequest::Kind::post, "POST", "uat/validateGroupKey", baseURL, "ValidateOrgKeyRequest");
  request.body = serialized(nlohmann::json{{"key", key}});
  return request;
}

std::string UploadLogsRequest::clientVersion(const Device& device) {
  return device.shortVersion.value_or("-.-") + "." + device.buildVersion.value_or("--");
}

std::optional<std::string> UploadLogsRequest::body() const {
  nlohmann::json object = {
      {"uuid", uuid},
      {"client_version", clientVersion(device)},
      {"pid", std::to_string(device.processIdentifier)},
      {"platform", "linux"},
      {"serial", device.serial.value_or("no-deviceSerialNumber")},
      {"lines", lines},
  };
  return serialized(object);
}

HTTPRequest UploadLogsRequest::http(const std::string& baseURL, orvanta::RequestSigner& signer) const {
  auto request =
      base(HTTPRequest::Kind::post, "POST", "support/tarselclientlog", baseURL, "UploadLogsRequest");
  request.body = body();
  if (request.body)
    addSignature(request, "X-Debug-Trace-Id", *request.body, signer, false);
  return request;
}

HTTPRequest GetSessionDetailsRequest::http(const std::string& baseURL, orvanta::RequestSigner& signer) const {
  auto request =
      base(HTTPRequest::Kind::post, "POST", "support/connectsecure", baseURL, "GetSessionDetailsRequest");
  request.body = serialized(nlohmann::json{{"code", sessionCode}, {"server_tag", "default"}});
  if (request.body)
    addSignature(request, "X-Debug-Trace-Id", *request.body, signer, true);
  return request;
}

HTTPRequest GetServerTimeRequest::http(const std::string& baseURL) const {
  return base(HTTPRequest::Kind::get, "GET", "time", baseURL, "GetServerTimeRequest");
}

std::string UnregisterDeviceRequest::pathFor(const std::string& uuid) {
  static constexpr std::string_view kHostAllowed =
      "!$&'()*+,-.0123456789:;=ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_abcdefghijklmnopqrstuvwxyz~";
  std::string encoded;
  for (unsigned char c : uuid) {
    if (kHostAllowed.find(static_cast<char>(c)) != std::string_view::npos) {
      encoded += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      encoded += escaped;
    }
  }
  return "uat/" + encoded + "/handleDevice";
}

HTTPRequest UnregisterDeviceRequest::http(const std::string& baseURL, orvanta::RequestSigner& signer) const {
  auto request = base(HTTPRequest::Kind::del, "DELETE", pathFor(uuid), baseURL, "UnregisterDeviceRequest");
  request.body = "uuid=" + uuid;
  addSignature(request, "X-Debug-Token", uuid + "." + deviceSignature, signer, false);
  addSignature(request, "X-Debug-Trace-Id", *request.body, signer, false);
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  return request;
}

}  // namespace tarsel
