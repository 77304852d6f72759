#include "agent/service/rest_service.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "agent/service/storage_key.h"
#include "agent/service/the_storage_service.h"
#include "client/logging/logging.h"

namespace tarsel {

RestService::RestService(Options options) : options_(std::move(options)) {
  if (!options_.fatal) {
    options_.fatal = [](std::string_view message) {
      orvanta::Logging::shared().logger().fatal("RestService", std::string(message));
      std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
      std::abort();
    };
  }
}

std::optional<std::string> RestService::usableBaseURL(const std::optional<std::string>& configured) {
  if (!configured || configured->size() <= 4)
    return std::nullopt;
  // Signatures and the device token travel in the headers: only TLS carries them.
  static constexpr std::string_view kScheme = "https://";
  if (configured->compare(0, kScheme.size(), kScheme) != 0 || configured->size() == kScheme.size())
    return std::nullopt;
  return configured;
}

std::string RestService::baseURL() {
  auto address = usableBaseURL(options_.apiBaseURL ? options_.apiBaseURL() : std::nullopt);
  if (!address) {
    options_.fatal(kMissingBaseURLMessage);
    return {};
  }
  return *address;
}

RequestHTTPService* RestService::service() {
  std::call_once(serviceOnce_, [this] {
    if (options_.makeService)
      service_ = options_.makeService();
  });
  return service_.get();
}

void RestService::validateOrgKey(const std::string& key,
                                 RequestHTTPService::Completion<ValidateOrgKeyResponse> completion) {
  const std::string base = baseURL();
  if (auto* http = service())
    http->send(ValidateOrgKeyRequest{key}.http(base), std::move(completion));
}

void RestService::getServerTime(RequestHTTPService::Completion<GetServerTimeResponse> completion) {
  const std::string base = baseURL();
  if (auto* http = service())
    http->send(GetServerTimeRequest{}.http(base), std::move(completion));
}

void RestService::getSessionDetails(const std::string& sessionCode,
                                    RequestHTTPService::Completion<GetSessionDetailsResponse> completion) {
  const std::string base = baseURL();
  if (auto* http = service())
    http->send(GetSessionDetailsRequest{sessionCode}.http(base, *options_.signer), std::move(completion));
}

void RestService::unregisterDevice() {
  const std::string base = baseURL();
  auto* http = service();
  if (!http)
    return;
  UnregisterDeviceRequest request;
  request.uuid =
      (options_.storage ? options_.storage->get(StorageKey::uuid) : std::nullopt).value_or("noUUID");
  request.deviceSignature = options_.deviceSignature ? options_.deviceSignature() : std::string();
  http->send(request.http(base, *options_.signer));
}

bool RestService::uploadLogs(nlohmann::json lines, UploadCompletion completion) {
  const std::string base = baseURL();
  auto* http = service();
  if (!http)
    return false;
  UploadLogsRequest request;
  request.lines = std::move(lines);
  request.uuid = (options_.storage ? options_.storage->get(StorageKey::uuid) : std::nullopt).value_or("");
  request.device = options_.device;
  http->send(request.http(base, *options_.signer),
             RequestHTTPService::RawCompletion(
                 [completion = std::move(completion)](std::optional<std::string>,
                                                      std::optional<orvanta::TransportError> error,
                                                      std::optional<nlohmann::json>) {
                   if (completion)
                     completion(std::move(error));
                 }));
  return true;
}

}  // namespace tarsel
