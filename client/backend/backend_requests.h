#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "client/backend/http_request.h"

namespace orvanta {

class MainConfig;
class RequestSigner;

// The REST requests of the support client. Each builder only makes the request; the request core sends it.
namespace BackendRequests {

// "support/connectsecure" on the latency address: the initial request data for `code` with sorted keys, signed
// with an "X-Debug-Trace-Id" header when the body is ASCII (the request then keeps the header's vector).
HTTPRequest initiateSupport(std::string_view code, const MainConfig& config, RequestSigner& signer);

// "startSupportStream" on the session's endpoint, compact JSON.
HTTPRequest startSupportStream(const std::string& endpoint,
                               const std::string& sessionCode,
                               const std::string& hostAuthToken,
                               bool recordingOptOutConfirm,
                               const std::string& clientName,
                               const std::optional<std::string>& shortVersion,
                               const std::optional<std::string>& buildVersion);

// "support/clientLog" on the base address, the data pretty-printed.
HTTPRequest clientLog(const nlohmann::json& data, const MainConfig& config);

// A POST of `params` (pretty-printed) or a GET to `endpoint` on the base address.
HTTPRequest genericPost(const std::string& endpoint, const nlohmann::json& params, const MainConfig& config);
HTTPRequest genericGet(const std::string& endpoint, const MainConfig& config);

// `value` as JSON text: compact (indent -1) or pretty; text that is not UTF-8 is replaced, never thrown on.
std::string jsonText(const nlohmann::json& value, int indent = -1);

}  // namespace BackendRequests

}  // namespace orvanta
