#include "client/backend/backend_responses.h"

#include "client/framework/crypto/request_signature.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

// Deeply nested answers are refused instead of exhausting the stack of the network thread.
constexpr int kMaximumDepth = 256;

nlohmann::json parseBounded(std::string_view text, std::string* error = nullptr) {
  bool tooDeep = false;
  auto callback = [&](int level, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (level > kMaximumDepth)
      tooDeep = true;
    return !tooDeep;
  };
  try {
    auto value = nlohmann::json::parse(text.begin(), text.end(), callback, true);
    if (tooDeep) {
      if (error)
        *error = "nested too deeply";
      return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return value;
  } catch (const nlohmann::json::exception& e) {
    if (error)
      *error = tooDeep ? "nested too deeply" : e.what();
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
}

}  // namespace

std::string decodeSecuredBody(std::string_view body, const ResponseContext& context) {
  std::vector<uint8_t> bytes(body.begin(), body.end());
  RequestSigner& shared = RequestSigner::shared();
  const RequestSigner& signer = context.signer != nullptr ? *context.signer : shared;
  auto clear = context.requestIV ? signer.decode(bytes, *context.requestIV) : shared.decode(bytes);
  return std::string(clear.begin(), clear.end());
}

std::optional<EmptyResponse> EmptyResponse::fromBody(std::string_view, const ResponseContext&) {
  return EmptyResponse{};
}

std::optional<InitiateSupportResponse> InitiateSupportResponse::fromBody(std::string_view body,
                                                                         const ResponseContext& context) {
  auto value = parseBounded(decodeSecuredBody(body, context));
  if (value.is_discarded() || !value.is_object())
    return std::nullopt;
  return InitiateSupportResponse{std::move(value)};
}

std::optional<SupportDataResponse> SupportDataResponse::fromBody(std::string_view body,
                                                                 const ResponseContext&) {
  auto value = parseBounded(body);
  if (value.is_discarded() || !value.is_object())
    return std::nullopt;
  SupportDataResponse response;
  auto text = [&](const char* key, std::optional<std::string>& field) {
    auto found = value.find(key);
    if (found == value.end() || found->is_null())
      return true;
    if (!found->is_string())
      return false;
    field = found->get<std::string>();
    return true;
  };
  if (!text("message", response.data.message) || !text("hostAuthToken", response.data.hostAuthToken))
    return std::nullopt;
  return response;
}

std::optional<nlohmann::json> errorBodyDictionary(std::string_view body) {
  std::string error;
  auto value = parseBounded(body, &error);
  if (value.is_discarded()) {
    Logging::shared().logger().warning("RequestHTTPService", "dataToDict failed: " + error);
    return std::nullopt;
  }
  if (!value.is_object())
    return std::nullopt;
  return value;
}

}  // namespace orvanta
